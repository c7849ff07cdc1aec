#pragma once
// The designed form of the main window FMain: every control with its designed name (also its
// objectName), caption, place and default, the menus and their items, and the non-visual
// components (the drop targets on their controls, the file dialogs as designed). It holds no
// behaviour: TFMain builds it into itself and wires the controls to its handlers.

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QString>
#include <QTabWidget>

#include "app/list_view.h"
#include "app/up_down.h"
#include "app/user_dialogs.h"
#include "filedrop/file_drop.h"

namespace quillarno {

struct MainForm {
  // Builds the design into `window`: its name, caption and font, the controls with their designed
  // contents, the drop targets hooked on their controls, the menus, the tab order (the output box
  // focused) and the designed size.
  void SetUp(QMainWindow& window);
  // Shows `model` in the grid SGm3u: the cell drawing, the designed play-rate column width, the
  // first row current.
  void AttachTable(QAbstractItemModel* model);
  // The layout that follows the window's size (FormResize): the input and output rows, the pages
  // and the panel grow with the window, the "..." buttons keep to its right edge, the path column
  // fills what the play-rate column leaves; no width or height goes below 0.
  void LayOutControls();

  QWidget* Central = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* CBInputFolder = nullptr;
  QPushButton* BInputFolder = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* EOutputFile = nullptr;
  QPushButton* BOutputFile = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* TSShuffleRandomize = nullptr;
  QComboBox* SBShuffle = nullptr;
  QComboBox* CBPath = nullptr;
  QCheckBox* CBMakeBackup = nullptr;
  QCheckBox* CBUsePercent = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* EOutputCount = nullptr;
  TUpDown* UDOutputCount = nullptr;
  QCheckBox* CBCursorPercent = nullptr;
  QWidget* TSInputFolder = nullptr;
  QCheckBox* CBSearchSubFolder = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QCheckBox* CBm3u = nullptr;
  QCheckBox* CBmp3 = nullptr;
  QCheckBox* CBmp4 = nullptr;
  QCheckBox* CBNoDuplication = nullptr;
  QWidget* TSOutput = nullptr;
  QCheckBox* CBOutputDivision = nullptr;
  QLineEdit* EDivideCount = nullptr;
  TUpDown* UDDivideCount = nullptr;
  QRadioButton* RBFixListCount = nullptr;
  QRadioButton* RBFixFileCount = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* LDivideInformation = nullptr;
  QWidget* TSSequentialNumber = nullptr;
  QLineEdit* EFigure = nullptr;
  TUpDown* UDFigure = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* EStartNum = nullptr;
  TUpDown* UDStartNum = nullptr;
  QLabel* Label6 = nullptr;
  QFrame* Panel1 = nullptr;
  QHeaderView* HeaderControl = nullptr;
  ListGrid* SGm3u = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* StatusLabel = nullptr;  // objectName "StatusText"
  QLabel* LCancel = nullptr;      // the clickable text that stops a search, shown while one runs
  QAction* ACancel = nullptr;     // Escape, enabled while a search runs

  QMenu* MFile = nullptr;
  QAction* MFInputFolder = nullptr;
  QAction* MFInputDir = nullptr;
  QAction* MEOutputFile = nullptr;
  QAction* MFMakem3u = nullptr;
  QAction* MFSave = nullptr;
  QAction* MFExit = nullptr;
  QMenu* MEdit = nullptr;
  QAction* MEClear = nullptr;
  QAction* MEChangePercent = nullptr;
  QAction* MEFitFileCount = nullptr;
  QAction* MEOpenOutputFile = nullptr;
  QMenu* MWindow = nullptr;
  QAction* MWResize = nullptr;
  QAction* MWRemove = nullptr;
  QAction* MSaveWindowPos = nullptr;
  QMenu* MSetting = nullptr;
  QAction* MSEditor = nullptr;
  QAction* MSSaveSetting = nullptr;
  QAction* MSSpreadArtists = nullptr;
  QAction* MSExtInf = nullptr;
  QAction* MSExtOther = nullptr;
  QMenu* MHelp = nullptr;
  QAction* MHContents = nullptr;
  QAction* MHAbout = nullptr;

  // The non-visual components.
  TFileDrop* FDInputFile = nullptr;
  TFileDrop* FDOutputFile = nullptr;
  TFileDrop* FDmp3 = nullptr;
  FileDialogState OpenDialog;
  FileDialogState ODInputFolder;  // the folder dialog of "入力ﾌｫﾙﾀﾞ指定(&D)..."
  FileDialogState SDOutputDialog;
  FileDialogState ODEditor;
  FileDialogState SDSaveOriginal;

 private:
  void BuildControls(QMainWindow& window);
  void BuildMenus(QMainWindow& window);
  void SetTabOrder();
};

// Gives a label of the form that sizes itself to its text (Label5, LDivideInformation) a new
// text.
void SetAutoLabelText(QLabel* label, const QString& text);

}  // namespace quillarno
