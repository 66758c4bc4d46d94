#pragma once

#include "gui/catalogues/PartyEditForm.h"

// Editor of one customer of table customer, the buyers of the contracts.
class TfrmCustomerEditForm : public TPartyEditForm
{
    Q_OBJECT
public:
    explicit TfrmCustomerEditForm(QWidget *parent = nullptr);
};
