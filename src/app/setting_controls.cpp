/*
 * Ties the fields of a Settings object to the window's controls through the table SettingKeys.
 * BindSettingControls connects each control so that a change writes the field and then calls
 * `changed`; ShowSettings puts stored values into the controls and relies on those same
 * connections to carry them into `s`. Binding therefore has to come first, and `s` must live as
 * long as the connections.
 */
#include "app/setting_controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "app/up_down.h"
#include "core/setting_keys.h"

namespace quillarno {
namespace {

using Changed = std::function<void(QObject& control)>;

// Searches the window's descendants by object name. A missing object and one of the wrong class
// both give a null cast, and so the same exception.
template <typename T>
T& Control(QObject& window, const char* name) {
  if (auto* control = qobject_cast<T*>(window.findChild<QObject*>(QString::fromLatin1(name)))) {
    return *control;
  }
  throw std::logic_error(std::string("the window has no control ") + name + " of its kind");
}

// The window's items of a list key: its combo box's index of `value`, -1 for none.
int IndexOf(const SettingKey& key, int value) {
  // Counts only the choices shown in the window. With values 5, 6 and 7 where 6 is not shown, 7
  // has index 1 and 6 gives -1; ValueAt maps 1 back to 7.
  int index = 0;
  for (const SettingKey::Choice& choice : key.choices) {
    if (!choice.inWindow) continue;
    if (choice.value == value) return index;
    ++index;
  }
  return -1;
}

// The value of the combo box's item `index`; kNoSelection for -1.
int ValueAt(const SettingKey& key, int index) {
  for (const SettingKey::Choice& choice : key.choices) {
    // The index is counted down only on shown choices, because && skips the decrement for the
    // others. Starting at -1 it moves away from zero and never matches.
    if (choice.inWindow && index-- == 0) return choice.value;
  }
  return kNoSelection;
}

void BindBool(QObject& window, const SettingKey& key, bool Settings::*field, Settings& s,
              const Changed& changed) {
  QObject& control = Control<QObject>(window, key.control);
  // Looked up as a plain QObject first, since the control may be a menu action, which is not a
  // widget.
  if (auto* action = qobject_cast<QAction*>(&control)) {
    QObject::connect(action, &QAction::toggled, &window, [&s, field, action, changed](bool on) {
      s.*field = on;
      changed(*action);
    });
    return;
  }
  auto& box = Control<QAbstractButton>(window, key.control);
  // A radio button acts when it becomes the selected one only.
  const bool radio = qobject_cast<QRadioButton*>(&box) != nullptr;
  // Selecting another radio button makes this one emit toggled(false): the field is still written
  // then, but `changed` is left to the button that became selected.
  QObject::connect(&box, &QAbstractButton::toggled, &window,
                   [&s, field, radio, box = &box, changed](bool on) {
                     s.*field = on;
                     if (on || !radio) changed(*box);
                   });
  // The second radio button writes no field. It relies on being exclusive with the first, whose
  // toggled(false) has already cleared the field when this handler runs.
  if (key.offControl) {
    auto& off = Control<QRadioButton>(window, key.offControl);
    QObject::connect(&off, &QAbstractButton::toggled, &window, [off = &off, changed](bool on) {
      if (on) changed(*off);
    });
  }
}

}  // namespace

void BindSettingControls(QObject& window, Settings& s, const Changed& changed) {
  for (const SettingKey& key : SettingKeys()) {
    if (!key.control) continue;
    // Each key holds a pointer to a Settings member, and the member's type selects the kind of
    // control at compile time.
    std::visit(
        [&](auto field) {
          using T = std::remove_cvref_t<decltype(s.*field)>;
          if constexpr (std::is_same_v<T, bool>) {
            BindBool(window, key, field, s, changed);
          } else if constexpr (std::is_same_v<T, int>) {
            auto& upDown = Control<TUpDown>(window, key.control);
            QObject::connect(&upDown, &TUpDown::PositionChanged, &window,
                             [&s, field, upDown = &upDown, changed](int position) {
                               s.*field = position;
                               changed(*upDown);
                             });
          } else if constexpr (std::is_same_v<T, OrderMode> || std::is_same_v<T, PathStyle>) {
            auto& combo = Control<QComboBox>(window, key.control);
            // The handler keeps `key` by reference, so the table's entries must stay in place as
            // long as the window can emit this signal.
            QObject::connect(&combo, &QComboBox::currentIndexChanged, &window,
                             [&s, field, &key, combo = &combo, changed](int index) {
                               s.*field = static_cast<T>(ValueAt(key, index));
                               changed(*combo);
                             });
          } else {
            // Reached when a key names a control but its field has a type not handled above, so
            // such a table entry fails at binding.
            throw std::logic_error(std::string("no control can show the key ") + key.key);
          }
        },
        key.field);
  }
}

// Qt's buttons, actions and combo boxes signal only real changes, so a value a control already
// shows is not written to `s`; the two must agree beforehand.
void ShowSettings(QObject& window, const Settings& stored, Settings& s) {
  for (const SettingKey& key : SettingKeys()) {
    // Position keys are passed over entirely: neither `s` nor a control receives their stored
    // value.
    if (key.saved == SettingKey::kPosition) continue;
    std::visit(
        [&](auto field) {
          using T = std::remove_cvref_t<decltype(s.*field)>;
          const T& value = stored.*field;
          if (!key.control) {
            // With no control there is no signal to deliver the value, so it is assigned directly.
            s.*field = value;
          } else if constexpr (std::is_same_v<T, bool>) {
            if (auto* action = qobject_cast<QAction*>(&Control<QObject>(window, key.control))) {
              action->setChecked(value);
            } else if (key.offControl) {
              // The radio button for the value is switched on, because Qt ignores
              // setChecked(false) on the selected button of an exclusive group.
              Control<QRadioButton>(window, value ? key.control : key.offControl).setChecked(true);
            } else {
              Control<QAbstractButton>(window, key.control).setChecked(value);
            }
          } else if constexpr (std::is_same_v<T, int>) {
            Control<TUpDown>(window, key.control).SetPosition(value);
          } else if constexpr (std::is_same_v<T, OrderMode> || std::is_same_v<T, PathStyle>) {
            // A value not among the shown choices gives index -1, which clears the selection; if
            // that is a change, the handler stores kNoSelection in `s`.
            Control<QComboBox>(window, key.control).setCurrentIndex(IndexOf(key, value));
          }
        },
        key.field);
  }
}

}  // namespace quillarno
