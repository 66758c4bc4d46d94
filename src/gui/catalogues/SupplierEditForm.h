#pragma once

#include "gui/catalogues/PartyEditForm.h"

// Editor of one supplier of table supplier.
class TfrmSupplierEditForm : public TPartyEditForm
{
    Q_OBJECT
public:
    explicit TfrmSupplierEditForm(QWidget *parent = nullptr);
};
