#pragma once
// The main window FMain: the input and output rows, four pages of options, the table of
// specified files, the status bar and the menus. It keeps the Workspace current from its controls
// through their signals; every command is a few lines that call the core and then put the
// workspace's input history, input folder, output file and output count back into their controls.
// The controls are those of its designed form (MainForm), built into it at its creation; its place
// on the desktop is kept by WindowPlacement.

#include <QElapsedTimer>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/extensions_dialog.h"
#include "app/input_hold.h"
#include "app/list_view.h"
#include "app/main_form.h"
#include "app/user_dialogs.h"
#include "app/window_placement.h"
#include "core/workspace.h"
#include "input/tag_reader.h"
#include "util/work_area.h"

namespace quillarno {

class HelpWindow;
class TFPercent;

// What the window takes from its surroundings; tests give their own.
struct WindowEnvironment {
  // The settings file; empty: the program's own (SettingsFilePath).
  std::string settingsFile;
  // The screens of the desktop, the primary one first; empty: the screens Qt reports.
  std::function<std::vector<ScreenArea>()> screens;
  // Who places the window; none: as the platform says (PlatformPlacer).
  std::optional<Placer> placer;
};

class TFMain : public QMainWindow, private MainForm {
  Q_OBJECT

 public:
  // Builds the window from its design and runs FormCreate. The dialogs with the user go through
  // `dialogs`, which must outlive the window.
  explicit TFMain(UserDialogs& dialogs, WindowEnvironment environment = {},
                  QWidget* parent = nullptr);
  ~TFMain() override;

  // The play-rate dialog, created after the window (it may stay null until then).
  void SetPercentDialog(TFPercent* dialog) { FPercent_ = dialog; }

  const Workspace& workspace() const { return workspace_; }
  const std::string& SettingsFile() const { return settingsFile_; }

  // The files named on the program's command line (full paths): taken from the event loop, once
  // the window is shown, as one drop of them on the input box.
  void OpenArguments(std::vector<std::string> files);

  // The non-visual components of the form.
  using MainForm::FDInputFile;
  using MainForm::FDmp3;
  using MainForm::FDOutputFile;
  using MainForm::ODEditor;
  using MainForm::ODInputFolder;
  using MainForm::OpenDialog;
  using MainForm::SDOutputDialog;
  using MainForm::SDSaveOriginal;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ConnectSignals();
  void FormCreate();
  void ApplySettings(const Settings& settings);
  void FormResize() { LayOutControls(); }
  void OpenInEditor(const std::string& fileName);

  // How a command that lets events run (a search, a reading of tags) is stopped: the caption of
  // the status bar's clickable text, and the status text once it has stopped.
  struct CancelTexts {
    MessageKind caption;
    MessageKind done;
  };

  // Runs a command under the busy cursor: a failure is shown in the error box and the program goes
  // on, unless the window is closing; afterwards the workspace is put back into the controls and
  // the status text is brought up to date. While it lets events run, Escape and the status bar's
  // `cancel.caption` stop it at its next event pump (CommandCancelled), and the status text
  // becomes `cancel.done`. The input held back while it only painted (PumpPaint) comes when it
  // has ended.
  template <typename Work>
  void Command(Work&& work, const CancelTexts& cancel = kSearchCancel);
  // Runs the work of a signal handler; a failure is shown in the error box.
  template <typename Work>
  void Guard(Work&& work);
  void PutWorkspaceInControls();
  void ShowStatus(const std::string& text);
  void FlushStatus();
  void PumpEvents();
  // Lets the window repaint and take a stop, every other input held back (InputHold); at most
  // every few milliseconds, however often it is called.
  void PumpPaint();
  void RequestCancel();
  void ShowCancel(bool shown);
  // The work of a drop on the input box, the folder dialog and the command line: the items opened
  // as the input (OpenInputItems), then the hint of the formats a folder that gave nothing holds.
  void OpenInput(const std::vector<std::string>& items);

  static constexpr CancelTexts kSearchCancel = {MessageKind::kStopSearch,
                                                MessageKind::kSearchStopped};
  static constexpr CancelTexts kOutputCancel = {MessageKind::kStopOutput,
                                                MessageKind::kOutputStopped};

  // Menus and commands.
  void MFileClick();
  void MEditClick();
  void MFInputFolderClick() { BInputFolderClick(); }
  void BInputFolderClick();
  void MFInputDirClick();
  void MEOutputFileClick() { BOutputFileClick(); }
  void BOutputFileClick();
  void MFMakem3uClick();
  void MFSaveClick();
  void MFExitClick() { close(); }
  void MEClearClick();
  void MEChangePercentClick();
  void MEFitFileCountClick();
  void MEOpenOutputFileClick();
  void MWResizeClick();
  void MWRemoveClick();
  void MSaveWindowPosClick();
  void MSEditorClick();
  void MSSaveSettingClick();
  void MSExtOtherClick();
  void MHContentsClick();
  void MHAboutClick();

  // Drops.
  void FDInputFileFileDrop(const std::vector<std::string>& files);
  void FDOutputFileFileDrop(const std::vector<std::string>& files);
  void FDmp3FileDrop(const std::vector<std::string>& files);

  // Control events.
  void EOutputFileChange();
  void CBPathChange();
  void CBNoDuplicationClick();
  void CBOutputDivisionClick() { ApplyDivisionSwitch(); }
  void RBFixListCountClick();
  void RBFixFileCountClick();
  void EDivideCountChange() { UpdateDivideInformation(); }
  void EOutputCountChange() { UpdateDivideInformation(); }
  void PageControlChange();
  // True when the key must not reach the grid.
  bool SGm3uKeyDown(const QKeyEvent& event);

  // The output options panel.
  void ApplyDivisionSwitch();
  void UpdateDivideInformation();

  UserDialogs& dialogs_;
  Workspace workspace_;  // first: the registered paths exist before any option is applied
  TrackInfoCache tags_;  // the files' tags, read once in a run
  std::string settingsFile_;
  WindowPlacement placement_;
  TFPercent* FPercent_ = nullptr;
  TFExtensions* FExtensions_ = nullptr;  // made at its first opening
  HelpWindow* help_ = nullptr;
  SpecifiedListModel* model_ = nullptr;

  std::string statusText_;                    // what the core said last
  std::string editorFailure_;                 // the status text of the last failed editor start
  QElapsedTimer statusClock_;                 // since the status label was last set
  int commandDepth_ = 0;                      // commands running (one inside another's event pump)
  bool closing_ = false;                      // the window is closing: a running search stops
  bool cancelRequested_ = false;              // the user stopped the command that lets events run
  const CancelTexts* cancel_ = nullptr;       // of the innermost command that runs
  const CancelTexts* shownCancel_ = nullptr;  // what the status bar's clickable text offers
  unsigned pumps_ = 0;                        // event pumps of searches so far
  std::unique_ptr<InputHold> inputHold_;      // while PumpPaint lets events run
  QElapsedTimer paintClock_;                  // since PumpPaint last let events run
  std::vector<std::function<void()>> heldDrops_;  // drops taken while input was held
  std::vector<std::string> shownHistory_;         // the items of CBInputFolder
};

}  // namespace quillarno
