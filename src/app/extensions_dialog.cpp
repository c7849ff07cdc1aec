/*
 * Lets the user choose file extensions with a row of check boxes for the common ones and a text
 * line for others. Ask spreads the caller's list over both, runs the dialog modally and, once it
 * is accepted, has Chosen gather the result back from the widgets. While the line changes, its
 * words go through the same check that Chosen uses, and a note names those that will not be added.
 */
#include "app/extensions_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "app/busy_cursor.h"
#include "app/byte_text.h"
#include "app/window_font.h"
#include "app/window_frame.h"
#include "app/window_texts.h"
#include "core/extension_choice.h"
#include "util/messages.h"

namespace quillarno {

TFExtensions::TFExtensions(QWidget* parent) : QDialog(parent) {
  setObjectName("FExtensions");
  setWindowTitle(WindowText(MessageKind::kExtensionsDialogTitle));
  setFont(WindowFont());

  auto* layout = new QVBoxLayout(this);
  auto* caption = new QLabel(WindowText(MessageKind::kExtensionsDialogCaption), this);
  caption->setObjectName("LCaption");
  layout->addWidget(caption);

  auto* boxes = new QHBoxLayout;
  // A box and its extension share an index in kCommon; Ask and Chosen rely on that pairing.
  for (std::size_t i = 0; i < kCommon.size(); ++i) {
    CBCommon[i] = new QCheckBox(kCommon[i], this);
    CBCommon[i]->setObjectName(QString("CB") + kCommon[i]);
    boxes->addWidget(CBCommon[i]);
  }
  boxes->addStretch();
  layout->addLayout(boxes);

  auto* more = new QHBoxLayout;
  auto* moreLabel = new QLabel(WindowText(MessageKind::kExtensionsDialogMore), this);
  moreLabel->setObjectName("LMore");
  EMore = new QLineEdit(this);
  EMore->setObjectName("EMore");
  EMore->setPlaceholderText("ape, wv");
  // Extensions are plain names: no wildcards, no separators of folders.
  EMore->setValidator(
      new QRegularExpressionValidator(QRegularExpression(R"([A-Za-z0-9_+.,\- ]*)"), EMore));
  moreLabel->setBuddy(EMore);
  more->addWidget(moreLabel);
  more->addWidget(EMore, 1);
  layout->addLayout(more);
  // What the box holds that is not added, said while it is typed.
  LLeftOut = new QLabel(this);
  LLeftOut->setObjectName("LLeftOut");
  LLeftOut->setWordWrap(true);
  LLeftOut->hide();
  layout->addWidget(LLeftOut);
  // textChanged also fires when the program sets the text, so the note is brought up to date when
  // Ask fills the line.
  connect(EMore, &QLineEdit::textChanged, this, [this] { ShowLeftOut(); });

  Buttons = new QDialogButtonBox(this);
  Buttons->setObjectName("Buttons");
  // The role, not the translated label, decides whether a button ends in accept or reject.
  BOK = Buttons->addButton(WindowText(MessageKind::kButtonOk), QDialogButtonBox::AcceptRole);
  BOK->setObjectName("BOK");
  BCancel =
      Buttons->addButton(WindowText(MessageKind::kButtonCancel), QDialogButtonBox::RejectRole);
  BCancel->setObjectName("BCancel");
  layout->addWidget(Buttons);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Cancelling gives nullopt, which differs from an empty list: that means accepted with nothing
// chosen.
std::optional<std::vector<std::string>> TFExtensions::Ask(
    const std::vector<std::string>& extensions) {
  std::string typed;
  for (std::size_t i = 0; i < kCommon.size(); ++i) {
    CBCommon[i]->setChecked(std::find(extensions.begin(), extensions.end(), kCommon[i]) !=
                            extensions.end());
  }
  // Extensions without a box go to the line in the caller's order: ape and wv become "ape, wv".
  for (const std::string& extension : extensions) {
    if (std::find(kCommon.begin(), kCommon.end(), extension) != kCommon.end()) continue;
    if (!typed.empty()) typed += ", ";
    typed += extension;
  }
  EMore->setText(QStringFromBytes(typed));
  CBCommon[0]->setFocus();
  // The note may have appeared or gone since the last showing, so the size is settled before the
  // window is fitted.
  adjustSize();
  FitIntoScreen(*this, parentWidget());
  // Named, so that it lives until exec has returned.
  const UsersTurnCursor cursor;
  if (exec() != QDialog::Accepted) return std::nullopt;
  return Chosen();
}

ExtensionChoice TFExtensions::Typed() const {
  // Blanks separate as commas do.
  std::string text = BytesFromQString(EMore->text());
  // "ape wv" becomes "ape,wv", while "ape, wv" becomes "ape,,wv" with an empty piece between the
  // commas.
  std::replace(text.begin(), text.end(), ' ', ',');
  return CheckExtensions(text);
}

void TFExtensions::ShowLeftOut() {
  const ExtensionChoice typed = Typed();
  const Language language = WindowLanguage();
  const auto joined = [language](const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
      if (!text.empty()) text += ListSeparator(language);
      text += name;
    }
    return text;
  };
  std::string said;
  if (!typed.boxed.empty()) {
    said = Message(MessageKind::kExtensionsOfOwnBoxes, {joined(typed.boxed)}).Text(language);
  }
  // With both kinds present, the refused words start a second line.
  if (!typed.refused.empty()) {
    if (!said.empty()) said += '\n';
    said += Message(MessageKind::kNotFileExtensions, {joined(typed.refused)}).Text(language);
  }
  LLeftOut->setText(QStringFromBytes(said));
  LLeftOut->setVisible(!said.empty());
}

std::vector<std::string> TFExtensions::Chosen() const {
  std::string text;
  for (std::size_t i = 0; i < kCommon.size(); ++i) {
    if (CBCommon[i]->isChecked()) text.append(kCommon[i]).push_back(',');
  }
  // Only the accepted words of the line join the ticked ones, so a word named in the note does not
  // get in this way.
  text += ExtensionText(Typed().others);
  return CheckExtensions(text).others;
}

}  // namespace quillarno
