#pragma once
// The window's controls of the settings keys: each row of SettingKeys() that names a control
// (core/setting_keys.h) is bound to the control of that object name among the window's children,
// by the control's kind: a check box or a checkable menu item holds a bool, a pair of radio
// buttons a bool (the row's control for true, its offControl for false), a combo box a list key
// (its items are the row's choices that are inWindow, in order), an up-down control an int.

#include <QObject>
#include <functional>

#include "core/settings.h"

namespace quillarno {

// Keeps each bound key's field of `settings` current from its control, then calls
// `changed(control)`: for every change of a check box, menu item, combo box or up-down control,
// and for a radio button when it becomes the selected one. `settings` must outlive the window.
// Throws std::logic_error when the window has no control of a row's name.
void BindSettingControls(QObject& window, Settings& settings,
                         const std::function<void(QObject& control)>& changed);

// Shows the keys of `stored` in the order of the table, the [Position] keys left out (the
// window's placement takes those): a bound key through its control, with the effects of the
// user's own change (the control's signal sets the field of `settings`); any other key straight
// into `settings`.
void ShowSettings(QObject& window, const Settings& stored, Settings& settings);

}  // namespace quillarno
