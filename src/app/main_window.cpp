/*
 * Implements the main window's behaviour over a workspace that holds the settings, the input
 * folder, the output name and the play list. Edits in the controls are written to the workspace
 * through the signals connected once at start. Menu items, buttons and drops do their work mostly
 * inside Command, which at its end copies the workspace back into the controls, so handlers change
 * the workspace and leave the boxes alone. Long work calls back into the two pump methods, which
 * let the window paint and take a cancel or a close, and end the work by throwing
 * CommandCancelled. Status texts also pass through here, held back while a command runs and
 * brought up to date when it ends.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <utility>

#include "app/busy_cursor.h"
#include "app/byte_text.h"
#include "app/help_window.h"
#include "app/percent_dialog.h"
#include "app/setting_controls.h"
#include "app/window_texts.h"
#include "core/entry_path.h"
#include "core/output_writer.h"
#include "core/play_rate_edit.h"
#include "core/playlist_writer.h"
#include "core/random.h"
#include "core/settings_file.h"
#include "core/settings_path.h"
#include "filedrop/exception_handler.h"
#include "input/input_selection.h"
#include "input/output_selection.h"
#include "util/desktop_editor.h"
#include "util/errors.h"
#include "util/filedir.h"
#include "util/path_parts.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

std::string InWindowLanguage(const Message& message) { return message.Text(WindowLanguage()); }

// The status text of a drop whose folders gave nothing: the extensions searched, and the other
// format they hold most files of.
std::string NothingFoundText(const FormatCount& most, const Settings& s) {
  const Language language = WindowLanguage();
  std::string chosen;
  // The separator goes in front of each extension but the first, so a single one stands alone and
  // a list has no trailing separator.
  const auto add = [&chosen, separator = ListSeparator(language)](std::string_view extension) {
    if (!chosen.empty()) chosen += separator;
    chosen += extension;
  };
  if (s.Extm3u) add("m3u");
  if (s.Extmp3) add("mp3");
  if (s.Extmp4) add("mp4");
  for (const std::string& extension : s.ExtOther) add(extension);
  // With no extension ticked or typed there is nothing to list, so a message without that part is
  // used.
  if (chosen.empty()) {
    return Message(MessageKind::kNoExtensionChosen, {most.extension, most.files}).Text(language);
  }
  return Message(MessageKind::kNoFilesOfChosenExtensions, {chosen, most.extension, most.files})
      .Text(language);
}

// The status text of what a drop or a read left out, the gravest first; "" when nothing was.
std::string LeftOutText(const InputSummary& summary, const Settings& s) {
  const Language language = WindowLanguage();
  if (summary.unread.count > 0) {
    const std::string_view folder = summary.unread.examples.front().path;
    // The last character is cut off before the name is taken: "/music/rock/" becomes
    // "/music/rock", whose last part is "rock".
    const std::string_view name = FileNamePart(folder.substr(0, folder.size() - 1));
    return Message(MessageKind::kFoldersNotReadShown, {summary.unread.count, name}).Text(language);
  }
  if (!summary.otherFormatsWhereNothingFound.empty()) {
    return NothingFoundText(summary.otherFormatsWhereNothingFound.front(), s);
  }
  const PlaylistLines& lines = summary.playlistLines;
  if (lines.unfindable > 0) {
    return Message(MessageKind::kPlaylistEntriesNoFileShown, {lines.unfindable, lines.entries})
        .Text(language);
  }
  if (!summary.otherFormats.empty()) {
    // The formats with the most files, as many as the status bar holds.
    constexpr std::size_t kNamed = 2;
    // Every format adds to the file count, but only the first two are named. With flac 30, ogg 12
    // and wma 5 the count is 47 and the names are flac and ogg followed by "…". The mark is added
    // once, when the third format is reached.
    std::size_t files = 0;
    std::string names;
    for (std::size_t i = 0; i < summary.otherFormats.size(); ++i) {
      files += summary.otherFormats[i].files;
      if (i == kNamed) names += "…";
      if (i >= kNamed) continue;
      if (i > 0) names += ListSeparator(language);
      names += summary.otherFormats[i].extension;
    }
    return Message(MessageKind::kOtherFormatsLeftOutShown, {files, names}).Text(language);
  }
  if (lines.otherExtensions > 0) {
    return Message(MessageKind::kPlaylistLinesOtherExtensionsShown, {lines.otherExtensions})
        .Text(language);
  }
  return {};
}

// Runs in the constructor's initialiser list, before any control could show a status text. A
// failure to find the usual path therefore falls back to a path under the user's configuration
// folder instead of stopping the window from being built.
std::string ProgramSettingsFile() {
  try {
    return SettingsFilePath();
  } catch (const std::exception&) {
    return UserConfigFolder() + "/quillarno/quillarno.ini";
  }
}

}  // namespace

TFMain::TFMain(UserDialogs& dialogs, WindowEnvironment environment, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      settingsFile_(environment.settingsFile.empty() ? ProgramSettingsFile()
                                                     : std::move(environment.settingsFile)),
      placement_(*this, std::move(environment.screens),
                 environment.placer.value_or(PlatformPlacer())) {
  // Has to come first: until the design is built, LCancel, ACancel, Central and SGm3u are null,
  // and the next lines dereference them.
  SetUp(*this);
  inputHold_ = std::make_unique<InputHold>(*this, *LCancel, *ACancel, [this] { RequestCancel(); });
  // The window's own: the resizes and keys it handles, the table's model over the workspace.
  Central->installEventFilter(this);
  SGm3u->installEventFilter(this);
  model_ = new SpecifiedListModel(workspace_, SGm3u);
  AttachTable(model_);
  // The signals are connected before FormCreate because the stored settings are applied through
  // the controls and count on these handlers to take effect.
  ConnectSignals();
  FormCreate();
}

TFMain::~TFMain() = default;

void TFMain::ConnectSignals() {
  Settings& s = workspace_.settings;
  workspace_.status = [this](const Message& message) { ShowStatus(InWindowLanguage(message)); };
  // Both pumps may throw CommandCancelled through whatever workspace code called them, so that
  // code has to stay consistent when it is left at a pump. Command catches the exception.
  workspace_.pumpEvents = [this] { PumpEvents(); };
  workspace_.paintPump = [this] { PumpPaint(); };
  workspace_.readTrackInfo = tags_.SourceFor(workspace_);

  // A drop taken before a command held the input back waits as well, until that command ends.
  const auto onDrop = [this](TFileDrop* target, auto handler) {
    target->SetOnFileDrop(
        [this, handler](TFileDrop&, int, const std::vector<std::string>& files, int, int) {
          if (inputHold_->Holds()) {
            // The file list is captured by value, since the handler runs later, when the reference
            // passed to this callback may no longer be valid.
            heldDrops_.push_back([this, handler, files] { (this->*handler)(files); });
          } else {
            (this->*handler)(files);
          }
        });
  };
  onDrop(FDInputFile, &TFMain::FDInputFileFileDrop);
  onDrop(FDOutputFile, &TFMain::FDOutputFileFileDrop);
  onDrop(FDmp3, &TFMain::FDmp3FileDrop);

  // The controls of the settings keys set their fields; a few have effects of their own.
  BindSettingControls(*this, s, [this](QObject& control) {
    Guard([&] {
      if (&control == CBPath) {
        CBPathChange();
      } else if (&control == CBNoDuplication) {
        CBNoDuplicationClick();
      } else if (&control == CBOutputDivision) {
        CBOutputDivisionClick();
      } else if (&control == RBFixListCount) {
        RBFixListCountClick();
      } else if (&control == RBFixFileCount) {
        RBFixFileCountClick();
      }
    });
  });

  connect(UDOutputCount, &TUpDown::PositionChanged, this,
          [this](int position) { workspace_.OutputCount = position; });
  connect(EOutputCount, &QLineEdit::textChanged, this,
          [this] { Guard([&] { EOutputCountChange(); }); });
  connect(EDivideCount, &QLineEdit::textChanged, this,
          [this] { Guard([&] { EDivideCountChange(); }); });

  // Fires for text set by the program as well as for typing. When PutWorkspaceInControls fills the
  // box, the same name is written back to the workspace and the model is told that the paths
  // changed.
  connect(EOutputFile, &QLineEdit::textChanged, this, [this](const QString& text) {
    Guard([&] {
      workspace_.OutputFileName = BytesFromQString(text);
      EOutputFileChange();
    });
  });
  connect(CBInputFolder, &QComboBox::editTextChanged, this, [this](const QString& text) {
    Guard([&] { workspace_.InputFolder = BytesFromQString(text); });
  });

  // The items' enabled states are worked out just before the menu opens, so changes to the list or
  // the output name need not update them.
  connect(MFile, &QMenu::aboutToShow, this, [this] { Guard([&] { MFileClick(); }); });
  connect(MEdit, &QMenu::aboutToShow, this, [this] { Guard([&] { MEditClick(); }); });
  // Accepts a QAction or a QPushButton; anything that is not an action is cast to a button
  // unchecked. The handler is called without a guard, so it has to put its own work in Command or
  // Guard, because an exception must not leave a Qt slot.
  const auto onClick = [this](QObject* sender, auto handler) {
    if (auto* action = qobject_cast<QAction*>(sender)) {
      connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    } else {
      connect(static_cast<QPushButton*>(sender), &QPushButton::clicked, this,
              [this, handler] { (this->*handler)(); });
    }
  };
  onClick(BInputFolder, &TFMain::BInputFolderClick);
  onClick(BOutputFile, &TFMain::BOutputFileClick);
  onClick(MFInputFolder, &TFMain::MFInputFolderClick);
  onClick(MFInputDir, &TFMain::MFInputDirClick);
  onClick(MEOutputFile, &TFMain::MEOutputFileClick);
  onClick(MFMakem3u, &TFMain::MFMakem3uClick);
  onClick(MFSave, &TFMain::MFSaveClick);
  onClick(MFExit, &TFMain::MFExitClick);
  onClick(MEClear, &TFMain::MEClearClick);
  onClick(MEChangePercent, &TFMain::MEChangePercentClick);
  onClick(MEFitFileCount, &TFMain::MEFitFileCountClick);
  onClick(MEOpenOutputFile, &TFMain::MEOpenOutputFileClick);
  onClick(MWResize, &TFMain::MWResizeClick);
  onClick(MWRemove, &TFMain::MWRemoveClick);
  onClick(MSaveWindowPos, &TFMain::MSaveWindowPosClick);
  onClick(MSEditor, &TFMain::MSEditorClick);
  onClick(MSSaveSetting, &TFMain::MSSaveSettingClick);
  onClick(MSExtOther, &TFMain::MSExtOtherClick);
  connect(ACancel, &QAction::triggered, this, [this] { RequestCancel(); });
  connect(LCancel, &QLabel::linkActivated, this, [this] { RequestCancel(); });
  onClick(MHContents, &TFMain::MHContentsClick);
  onClick(MHAbout, &TFMain::MHAboutClick);
}

void TFMain::FormCreate() {
  SeedRandomFromClock();
  // The registered paths were made with the workspace, before any option reached a control.
  IniFile startupSettings;
  try {
    // If opening throws, startupSettings stays the empty IniFile it was built as, and the start
    // goes on with what LoadSettings makes of that.
    startupSettings = IniFile::Open(settingsFile_);
  } catch (const std::exception&) {
    ShowStatus(InWindowLanguage(
        {MessageKind::kSettingsUnreadable, {ExceptionMessage(std::current_exception())}}));
  }
  const Settings stored = LoadSettings(startupSettings, RectToBounds(placement_.OuterBounds()));
  ApplySettings(stored);
  placement_.PlaceAtStartup(startupSettings);
  // The open and save dialogs start in the stored default folder, and the editor dialog in the
  // folder of the chosen editor. Later runs work on the same dialog states.
  OpenDialog.folder = SDSaveOriginal.folder = SDOutputDialog.folder = stored.DefaultDir;
  ODInputFolder.folder = stored.DefaultDir;
  ODEditor.folder = std::string(FolderOfFile(stored.Editor));
  // The first page is chosen before the signal is connected, so this choice does not count as a
  // page change.
  PageControl->setCurrentWidget(TSShuffleRandomize);
  // From here on a change of the shown page is the user's.
  connect(PageControl, &QTabWidget::currentChanged, this,
          [this] { Guard([&] { PageControlChange(); }); });
}

void TFMain::ApplySettings(const Settings& s) {
  // Key by key, each through its control, with the effects of the user's own change.
  ShowSettings(*this, s, workspace_.settings);
}

// Runs one user command from start to end. Exceptions from `work` are kept until the busy cursor
// is gone and the controls are up to date, and only then reported. They are not passed on to the
// caller, so code after a Command call also runs when the work failed or was cancelled. Commands
// can nest, because PumpEvents handles events while one runs; commandDepth_ tells the outermost
// one, which alone takes down the cancel text and releases the input.
template <typename Work>
void TFMain::Command(Work&& work, const CancelTexts& cancel) {
  ++commandDepth_;
  // A nested command offers its own cancel texts while it runs, and the outer ones are put back
  // afterwards. Only the address is kept, so the texts must outlive the call.
  const CancelTexts* outer = std::exchange(cancel_, &cancel);
  const unsigned pumpsBefore = pumps_;
  // The list keeps a running total, so the count before the work is subtracted at the end: 5
  // before and 7 after means this command left out 2 names.
  const std::size_t refused = workspace_.list.LineBreakRefusals();
  std::exception_ptr failure;
  bool cancelled = false;
  {
    // The inner block ends the busy cursor before an error box can open.
    const BusyCursor busy;
    try {
      work();
    } catch (const CommandCancelled&) {
      cancelled = true;  // the search ends here and nothing more is done
    } catch (...) {
      failure = std::current_exception();
    }
  }
  cancel_ = outer;
  --commandDepth_;
  if (cancelled) {
    // Cleared at a nested depth too. The request thus stops the command that was running when it
    // was seen, and an outer command goes on with its work instead of stopping at its next pump.
    cancelRequested_ = false;
    if (!closing_) ShowStatus(InWindowLanguage(cancel.done));  // a closing window says nothing more
  }
  if (commandDepth_ == 0) {
    cancelRequested_ = false;
    ShowCancel(false);
    // What the user did meanwhile comes now, through the event loop.
    inputHold_->Release();
    // The list is emptied before the drops are queued, so a drop held later goes into a fresh list
    // and none is run twice.
    for (std::function<void()>& drop : std::exchange(heldDrops_, {})) {
      QMetaObject::invokeMethod(this, std::move(drop), Qt::QueuedConnection);
    }
  }
  // The window shows what the command did, also behind an error box.
  Guarded(this, [this] { PutWorkspaceInControls(); });
  // ShowStatus may have kept back the last text of the work because it came too soon after the one
  // before; here it reaches the label.
  FlushStatus();
  if (failure && pumps_ != pumpsBefore) {
    // A search ran: a close request that came after its last event pump is seen before the error
    // box would hold the window open. A closing window reports nothing more.
    QCoreApplication::processEvents();
    if (closing_) failure = nullptr;
  }
  if (failure) {
    repaint();  // painted before the box comes over it, however long the command held it
    HandleException(this, failure);
  }
  // Names that no playlist line can hold were left out: the status text says how many.
  if (const std::size_t left = workspace_.list.LineBreakRefusals() - refused;
      !failure && !cancelled && !closing_ && left > 0) {
    ShowStatus(InWindowLanguage({MessageKind::kNamesWithLineBreak, {left}}));
  }
}

// The lighter wrapper for handlers that only need their exceptions dealt with. Text-change
// handlers must not use Command instead: it would end by writing to the controls that are just
// reporting their change.
template <typename Work>
void TFMain::Guard(Work&& work) {
  Guarded(this, std::forward<Work>(work));
}

// Copies one way, from the workspace to the controls. Each text is compared first, because setting
// an equal text would still move the cursor in the box to its end.
void TFMain::PutWorkspaceInControls() {
  model_->Sync();
  if (shownHistory_ != workspace_.InputHistory) {
    // Clearing the box empties its edit text. Without the blocker, the handler of editTextChanged
    // would write that empty text into workspace_.InputFolder before it is read below.
    const QSignalBlocker blocker(CBInputFolder);
    CBInputFolder->clear();
    for (const std::string& folder : workspace_.InputHistory) {
      CBInputFolder->addItem(QStringFromBytes(folder));
    }
    shownHistory_ = workspace_.InputHistory;
  }
  // After the items: adding the first item would replace the text.
  const QString input = QStringFromBytes(workspace_.InputFolder);
  if (CBInputFolder->currentText() != input) CBInputFolder->setEditText(input);
  const QString output = QStringFromBytes(workspace_.OutputFileName);
  if (EOutputFile->text() != output) EOutputFile->setText(output);
  UDOutputCount->SetPosition(workspace_.OutputCount);
}

void TFMain::ShowStatus(const std::string& text) {
  // The newest text is stored even when the label is not updated, so a text that is held back is
  // replaced by the next one or shown by FlushStatus, never queued.
  statusText_ = text;
  // Painting a text for every folder of a large search would cost more than the search: while a
  // command runs the label follows at most every kFeedbackInterval, and is brought up to date at
  // its end.
  if (commandDepth_ == 0 || !statusClock_.isValid() ||
      statusClock_.elapsed() >= kFeedbackInterval.count()) {
    FlushStatus();
  }
}

void TFMain::FlushStatus() {
  const QString text = QStringFromBytes(statusText_);
  if (StatusLabel->text() != text) StatusLabel->setText(text);
  // Restarted also when the label already had this text, so the interval counts from the last
  // flush and not from the last visible change.
  statusClock_.start();
}

// Called by long work to let the window live. User input is handled as well, so a close, a cancel
// or even another command can run inside processEvents. The table is synced first so that it
// paints the list as it now stands.
void TFMain::PumpEvents() {
  ++pumps_;
  model_->Sync();
  ShowCancel(true);
  QApplication::processEvents();
  // Tested after the events were handled, because the close or the cancel arrives among them. The
  // exception unwinds the work up to the nearest Command.
  if (closing_ || cancelRequested_) throw CommandCancelled{};
}

// Unlike PumpEvents, this holds back the user's input while events are handled and does not sync
// the table. It can be called very often: a call 3 ms after the last pump returns at once.
void TFMain::PumpPaint() {
  // Often enough to paint within a frame or two; rarely enough to cost nothing.
  constexpr int kIntervalMs = 10;
  if (paintClock_.isValid() && paintClock_.elapsed() < kIntervalMs) return;
  ++pumps_;
  ShowCancel(true);
  {
    // The hold covers just the event handling; its block ends before the exception below can be
    // thrown.
    const InputHold::Holding holding(*inputHold_);
    QApplication::processEvents();
  }
  // Started after the events were handled, so slow painting does not use up the interval.
  paintClock_.start();
  if (closing_ || cancelRequested_) throw CommandCancelled{};
}

void TFMain::RequestCancel() {
  // Ignored when no command runs; otherwise the request would stay set and stop the next command
  // at its first pump.
  if (commandDepth_ > 0) cancelRequested_ = true;
}

void TFMain::ShowCancel(bool shown) {
  const CancelTexts* offered = shown ? cancel_ : nullptr;
  // The pumps call this again and again, so nothing is touched while the same texts are on show.
  // Going from one command's texts to those of a nested one changes the caption but does not add
  // the label a second time.
  if (offered == shownCancel_) return;
  const bool wasShown = std::exchange(shownCancel_, offered) != nullptr;
  if (offered == nullptr) {
    // Qt hides a removed widget without deleting it, so LCancel can be added again later, but it
    // then needs the explicit show() below.
    StatusBar->removeWidget(LCancel);
  } else {
    // The caption is escaped so that characters such as "&" or "<" appear as text within the link.
    LCancel->setText("<a href=\"cancel\">" +
                     QStringFromBytes(InWindowLanguage(offered->caption)).toHtmlEscaped() + "</a>");
    if (!wasShown) StatusBar->addPermanentWidget(LCancel);
    LCancel->show();
  }
  ACancel->setEnabled(offered != nullptr);
}

void TFMain::OpenInput(const std::vector<std::string>& items) {
  const InputSummary summary = quillarno::OpenInputItems(workspace_, items);
  // The status is set only when something was left out; otherwise the text that the reading itself
  // reported stays. Expects to run inside a Command.
  if (const std::string text = LeftOutText(summary, workspace_.settings); !text.empty()) {
    ShowStatus(text);
  }
}

void TFMain::OpenArguments(std::vector<std::string> files) {
  if (files.empty()) return;
  // Queued, so the files are opened once the event loop runs, by the same path as a drop on the
  // input box. The list is moved into the call because it outlives this method.
  QMetaObject::invokeMethod(
      this, [this, files = std::move(files)] { FDInputFileFileDrop(files); }, Qt::QueuedConnection);
}

bool TFMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Central && event->type() == QEvent::Resize) {
    Guard([&] { FormResize(); });
  } else if (watched == SGm3u && event->type() == QEvent::KeyPress &&
             workspace_.settings.CursorPercent) {
    // True stops the key here, false lets it go on to the grid.
    return SGm3uKeyDown(*static_cast<QKeyEvent*>(event));
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TFMain::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  // Placed after the base class has handled the event, so the placement code is told of the show
  // only once Qt has done its part.
  if (event->type() == QEvent::Show) placement_.Shown();
  return handled;
}

void TFMain::closeEvent(QCloseEvent* event) {
  // Never reset. A command that is still running sees it after its next pump and ends without a
  // status text or an error box.
  closing_ = true;
  QMainWindow::closeEvent(event);
}

void TFMain::MFileClick() {
  MFMakem3u->setEnabled(!EOutputFile->text().isEmpty() && workspace_.list.EntryCount() >= 1);
}

void TFMain::MEditClick() {
  MEOpenOutputFile->setEnabled(!EOutputFile->text().isEmpty() && !CBOutputDivision->isChecked());
  const int row = SGm3u->currentIndex().row();
  // The row is -1 when nothing is current and may lie past the last entry: with 3 entries, rows 0
  // to 2 enable the item and the empty row 3 does not.
  MEChangePercent->setEnabled(row >= 0 &&
                              static_cast<std::size_t>(row) < workspace_.list.EntryCount());
}

void TFMain::BInputFolderClick() {
  Command([&] {
    const auto files = dialogs_.RunFileDialog(this, OpenDialog);
    // An empty result means that no file was chosen. The return leaves only the lambda, so Command
    // still finishes as usual.
    if (files.empty()) return;
    const InputSummary summary = ReadChosenInputFiles(workspace_, files);
    if (const std::string text = LeftOutText(summary, workspace_.settings); !text.empty()) {
      ShowStatus(text);
    }
  });
}

void TFMain::MFInputDirClick() {
  Command([&] {
    const auto folders = dialogs_.RunFileDialog(this, ODInputFolder);
    if (!folders.empty()) OpenInput(folders);
  });
}

void TFMain::BOutputFileClick() {
  Command([&] {
    const std::string folder = OutputDialogFolder(workspace_.OutputFileName, workspace_.syntax);
    // The dialog opens in the folder of the present output file. When none can be derived, it
    // keeps the folder it had.
    if (!folder.empty()) SDOutputDialog.folder = folder;
    const auto files = dialogs_.RunFileDialog(this, SDOutputDialog);
    if (!files.empty()) workspace_.OutputFileName = files.front();
  });
}

void TFMain::MFMakem3uClick() {
  Command(
      [&] {
        const OutputResult result = MakeM3uOutput(workspace_);
        // Most often bare names beside a library in sub-folders: the text points at the path style.
        const UnfindableLines& found = result.unfindable;
        // There is room for one text, so the first case that applies wins: a warning, then lines
        // whose file cannot be found, then lines that can be read two ways.
        if (!result.warnings.empty()) {
          ShowStatus(InWindowLanguage(result.warnings.front()));
        } else if (found.count > 0) {
          ShowStatus(
              InWindowLanguage({MessageKind::kUnfindableLinesWritten, {found.count, found.lines}}));
        } else if (found.readTwoWays > 0) {
          // Behind a linked folder no relative line serves every player; a full path does.
          ShowStatus(InWindowLanguage(
              {MessageKind::kLinesReadTwoWaysWritten, {found.readTwoWays, found.lines}}));
        }
      },
      kOutputCancel);
}

void TFMain::MFSaveClick() {
  Command([&] {
    const auto files = dialogs_.RunFileDialog(this, SDSaveOriginal);
    if (!files.empty()) {
      const WriteReport report = SaveOriginalPlaylist(
          workspace_.list, files.front(), workspace_.settings, workspace_.syntax, workspace_);
      if (!report.warnings.empty()) ShowStatus(InWindowLanguage(report.warnings.front()));
    }
  });
}

void TFMain::MEClearClick() {
  Command([&] { ClearWorkspace(workspace_); });
  // Comes after Command because that syncs the model to the emptied list; the index is then taken
  // from the new rows.
  SGm3u->setCurrentIndex(model_->index(0, 0));
}

void TFMain::MEChangePercentClick() {
  Command([&] {
    if (FPercent_ == nullptr) return;
    // Needs a current row that holds an entry, which is the condition MEditClick sets for the menu
    // item. A row of -1 would turn into a huge index in the cast.
    const int row = SGm3u->currentIndex().row();
    const SpecifiedEntry& entry = workspace_.list.Entry(static_cast<std::size_t>(row));
    const int position = StrToInt(entry.Percent);
    const auto percent = FPercent_->Ask(FileNamePart(entry.Path, workspace_.syntax), entry.Percent,
                                        position, workspace_.settings.PageSize);
    // No value means that the dialog was left without a choice, and the rate stays as it was.
    if (!percent) return;
    workspace_.list.SetPercent(static_cast<std::size_t>(row), *percent);
    model_->RowChanged(row);
  });
}

void TFMain::MEFitFileCountClick() {
  Command([&] { SetOutputCount(workspace_, workspace_.list.EntryCount()); });
}

void TFMain::MEOpenOutputFileClick() {
  // The full path: a typed name such as "-a.m3u" would reach the editor as an option.
  Command([&] { OpenInEditor(AbsolutePath(workspace_.OutputFileName, CurrentFolder())); });
}

// A start that fails gives a status text, not an error box. The text is remembered in
// editorFailure_, so that a later successful start can take it away, but only while it is still
// the text on show; a newer message from elsewhere is left alone.
void TFMain::OpenInEditor(const std::string& fileName) {
  const auto command =
      EditorCommandFor(workspace_.settings.Editor, fileName, DesktopEnvironment::FromProcess());
  std::string failure;
  if (!command) {
    // StartDetached gives 0 when the editor was started and the system's error number otherwise.
    failure = InWindowLanguage({MessageKind::kNoEditor});
  } else if (const int error = StartDetached(*command)) {
    failure = InWindowLanguage(
        {MessageKind::kEditorNotStarted, {command->program, MessageValue::SystemError(error)}});
  }
  if (!failure.empty()) {
    ShowStatus(failure);
  } else if (!editorFailure_.empty() && statusText_ == editorFailure_) {
    ShowStatus("");  // the failure of the last start no longer holds
  }
  editorFailure_ = failure;
}

void TFMain::MWResizeClick() {
  Command([&] {
    placement_.FitByResizing();
    // Where the compositor decides the position, only the size can be fitted, and the status text
    // says so.
    if (placement_.CompositorPlaces()) {
      ShowStatus(InWindowLanguage({MessageKind::kSizeFittedNotPosition}));
    }
  });
}

void TFMain::MWRemoveClick() {
  Command([&] {
    placement_.FitByMoving();
    if (placement_.CompositorPlaces()) ShowStatus(InWindowLanguage({MessageKind::kWindowNotMoved}));
  });
}

void TFMain::MSaveWindowPosClick() {
  Command([&] {
    try {
      const WindowBounds bounds = RectToBounds(placement_.OuterBounds());
      if (placement_.CompositorPlaces()) {
        // The position the window would give is none: the stored one stays.
        SaveSize(settingsFile_, bounds.Width, bounds.Height);
        ShowStatus(InWindowLanguage({MessageKind::kSizeSavedNotPosition}));
      } else {
        SavePosition(settingsFile_, bounds);
      }
    } catch (const Error& e) {
      ShowStatus(InWindowLanguage({MessageKind::kPositionNotSaved, {e.Text(WindowLanguage())}}));
    }
  });
}

void TFMain::MSEditorClick() {
  Command([&] {
    const auto files = dialogs_.RunFileDialog(this, ODEditor);
    // Changes the setting in memory; it reaches the settings file when MSSaveSettingClick saves.
    if (!files.empty()) workspace_.settings.Editor = files.front();
  });
}

void TFMain::MSSaveSettingClick() {
  Command([&] {
    try {
      SaveSettings(settingsFile_, workspace_.settings);
    } catch (const Error& e) {
      ShowStatus(InWindowLanguage({MessageKind::kSettingsNotSaved, {e.Text(WindowLanguage())}}));
    }
  });
}

void TFMain::MSExtOtherClick() {
  Command([&] {
    // Made on first use and kept for later calls.
    if (FExtensions_ == nullptr) FExtensions_ = new TFExtensions(this);
    if (auto chosen = FExtensions_->Ask(workspace_.settings.ExtOther)) {
      workspace_.settings.ExtOther = std::move(*chosen);
    }
  });
}

void TFMain::MHContentsClick() {
  Guard([&] {
    if (help_ == nullptr) help_ = new HelpWindow(this);
    help_->ShowContents(HelpPage());
  });
}

void TFMain::MHAboutClick() {
  Guard([&] {
    dialogs_.ShowMessage(this, InWindowLanguage({MessageKind::kAbout, {QUILLARNO_SHORT_VERSION}}));
  });
}

void TFMain::FDInputFileFileDrop(const std::vector<std::string>& files) {
  Command([&] { OpenInput(files); });
}

void TFMain::FDOutputFileFileDrop(const std::vector<std::string>& files) {
  // The qualifier picks the free function. Without it the name would find this member, which takes
  // other arguments.
  Command([&] { quillarno::FDOutputFileFileDrop(workspace_, files); });
}

void TFMain::FDmp3FileDrop(const std::vector<std::string>& files) {
  Command([&] { quillarno::FDmp3FileDrop(workspace_, files); });
}

void TFMain::EOutputFileChange() { model_->PathsChanged(); }

void TFMain::CBPathChange() { model_->PathsChanged(); }

void TFMain::CBNoDuplicationClick() {
  if (CBNoDuplication->isChecked()) {
    // Registers the paths of entries that are already in the list, so that switching the option on
    // does not cover only files added later.
    workspace_.list.RegisterAllPaths();
  } else {
    workspace_.list.ForgetRegisteredPaths();
  }
}

void TFMain::RBFixListCountClick() {
  SetAutoLabelText(Label5, WindowText(MessageKind::kCaptionDivideByLists));
  UpdateDivideInformation();
}

void TFMain::RBFixFileCountClick() {
  SetAutoLabelText(Label5, WindowText(MessageKind::kCaptionDivideIntoFiles));
  UpdateDivideInformation();
}

void TFMain::PageControlChange() {
  // The text depends on counts that can change while another page is shown, so it is worked out
  // again whenever the output page comes to the front.
  if (PageControl->currentWidget() == TSOutput) UpdateDivideInformation();
}

// Called with the cursor-key option on. Returns whether the key was used up, which eventFilter
// passes on to Qt.
bool TFMain::SGm3uKeyDown(const QKeyEvent& event) {
  // Only the keys that change a rate convert it; every other key reaches the grid as with the
  // option off, so that Tab, the arrows up and down and the menus' keys always work.
  if (event.key() != Qt::Key_Left && event.key() != Qt::Key_Right) return false;
  const RateKey key = event.key() == Qt::Key_Left ? RateKey::Left : RateKey::Right;
  Command([&] {
    const int row = SGm3u->currentIndex().row();
    const SpecifiedList& list = workspace_.list;
    // Leaves only the lambda: the key still counts as used although no rate was changed.
    if (row < 0 || static_cast<std::size_t>(row) >= list.EntryCount()) return;  // the empty row
    const int percent =
        PercentAfterKey(list.Entry(std::size_t(row)).Percent, key,
                        (event.modifiers() & Qt::ShiftModifier) != 0, workspace_.settings.PageSize);
    workspace_.list.SetPercent(static_cast<std::size_t>(row), std::to_string(percent));
    model_->RowChanged(row);
  });
  // Left and Right never reach the grid, also where they changed nothing.
  return true;
}

void TFMain::ApplyDivisionSwitch() {
  const bool on = CBOutputDivision->isChecked();
  // The element type is spelled out because the controls are of different classes, and no list
  // type could be deduced from mixed pointers.
  for (QWidget* w : std::initializer_list<QWidget*>{EDivideCount, UDDivideCount, Label5}) {
    w->setEnabled(on);
  }
  // The information text is hidden when division is off, while the other controls stay visible and
  // are greyed.
  LDivideInformation->setVisible(on);
  for (QWidget* w :
       std::initializer_list<QWidget*>{RBFixListCount, RBFixFileCount, EFigure, UDFigure, Label4,
                                       EStartNum, UDStartNum, Label6}) {
    w->setEnabled(on);
  }
}

void TFMain::UpdateDivideInformation() {
  // The counts are read from the controls, not from the workspace, so the text matches what the
  // window shows at that moment.
  SetAutoLabelText(
      LDivideInformation,
      QStringFromBytes(InWindowLanguage(DivideInformation(
          RBFixListCount->isChecked(), UDOutputCount->Position(), UDDivideCount->Position()))));
}

}  // namespace quillarno
