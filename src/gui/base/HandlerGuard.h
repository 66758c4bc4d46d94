#pragma once

#include <functional>

// Qt does not let exceptions travel through its event dispatch, so every
// handler that runs statements is entered through this guard: a DbError (or
// any other std::exception) is shown in the application's error box with the
// database's own text, and the handler's work ends there. The handler itself
// leaves its window as it was (it rolls back what it changed before throwing).
// Gives false when the work failed.
bool RunGuarded(const std::function<void()> &work);

// A slot for connect() that enters a member handler through RunGuarded:
//   connect(button, &QToolButton::clicked, this, Guarded(this, &TfrmX::SBAddClick));
// The slot takes exactly the handler's parameters.
template<class Obj, class T, class... Args>
auto Guarded(Obj *object, void (T::*handler)(Args...))
{
    return [object, handler](Args... args) { RunGuarded([&] { (object->*handler)(args...); }); };
}

// The same for a lambda or other callable taking no arguments.
template<class F>
auto GuardedCall(F work)
{
    return [work = std::move(work)] { RunGuarded(work); };
}
