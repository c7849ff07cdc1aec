#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStandardItemModel>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "app/busy_cursor.h"
#include "app/help_window.h"
#include "app/percent_dialog.h"
#include "app/window_font.h"
#include "app/window_frame.h"
#include "core/entry_path.h"
#include "core/output_writer.h"
#include "core/play_rate_edit.h"
#include "core/playlist_writer.h"
#include "core/random.h"
#include "core/settings_file.h"
#include "filedrop/byte_text.h"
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

// How long the start-up placement waits for the window manager to tell the frame it will draw,
// and how long after showing it keeps asking what the frame turned out to be.
constexpr int kFrameAnswerMs = 1000;
constexpr int kPlacementCheckMs = 5000;
constexpr int kPlacementCheckIntervalMs = 25;

// The designed client height below the menu bar: the central area and the 19-pixel status bar.
constexpr int kDesignedWidth = 353;
constexpr int kDesignedHeight = 314;
constexpr int kStatusBarHeight = 19;
// The play-rate column and header section keep their designed widths.
constexpr int kPercentSectionWidth = 60;
constexpr int kPercentColumnWidth = 64;

template <typename T>
T* Named(T* object, const char* name) {
  object->setObjectName(name);
  return object;
}

// A control with a caption at its designed place; where the caption needs more room than the
// design gives, the control grows to the right.
template <typename T>
T* Captioned(T* control, const char* name, int left, int top, int width, int height) {
  Named(control, name)->setGeometry(left, top, width, height);
  const int needed = CaptionWidth(*control);
  if (needed > width) control->resize(needed, height);
  return control;
}

// A label that sizes itself to its text, at its designed top left corner.
QLabel* AutoLabel(const char* text, const char* name, int left, int top, QWidget* parent) {
  auto* label = Named(new QLabel(text, parent), name);
  label->move(left, top);
  label->adjustSize();
  return label;
}

void SetAutoLabelText(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

// A number edit at its designed place, grown to the right where its largest number would not
// show whole (the digits of the window font can be wider than the design's).
QLineEdit* NumberEdit(const char* name, int left, int top, int width, const char* widest,
                      QWidget* parent) {
  auto* edit = Named(new QLineEdit(parent), name);
  edit->setFont(parent->font());
  const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
  const int needed = edit->fontMetrics().horizontalAdvance(widest) + 2 * frame + 2 * 2;
  edit->setGeometry(left, top, std::max(width, needed), 20);
  return edit;
}

TUpDown* UpDown(QLineEdit* buddy, const char* name, int min, int max, int position,
                QWidget* parent) {
  auto* upDown = Named(new TUpDown(buddy, min, max, position, parent), name);
  upDown->setGeometry(buddy->geometry().right() + 1, buddy->y(), 15, 20);
  return upDown;
}

QAction* Item(QMenu* menu, const char* text, const char* name) {
  return Named(menu->addAction(text), name);
}

void Separator(QMenu* menu, const char* name) { Named(menu->addSeparator(), name); }

Rect ToRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// The screens Qt reports, the primary one first.
std::vector<ScreenArea> QtScreens() {
  std::vector<ScreenArea> screens;
  const QScreen* primary = QGuiApplication::primaryScreen();
  const auto add = [&screens](const QScreen* s) {
    screens.push_back({ToRect(s->geometry()), ToRect(s->availableGeometry())});
  };
  if (primary != nullptr) add(primary);
  for (const QScreen* s : QGuiApplication::screens()) {
    if (s != primary) add(s);
  }
  return screens;
}

std::string InWindowLanguage(const Message& message) { return message.Text(WindowLanguage()); }

// The status text of a drop whose folders gave nothing: the extensions searched, and the other
// format they hold most files of.
std::string NothingFoundText(const FormatCount& most, const Settings& s) {
  const Language language = WindowLanguage();
  std::string chosen;
  const auto add = [&chosen, separator = ListSeparator(language)](std::string_view extension) {
    if (!chosen.empty()) chosen += separator;
    chosen += extension;
  };
  if (s.Extm3u) add("m3u");
  if (s.Extmp3) add("mp3");
  if (s.Extmp4) add("mp4");
  for (const std::string& extension : s.ExtOther) add(extension);
  if (chosen.empty()) {
    return Message(MessageKind::kNoExtensionChosen, {most.extension, most.files}).Text(language);
  }
  return Message(MessageKind::kNoFilesOfChosenExtensions, {chosen, most.extension, most.files})
      .Text(language);
}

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
      screens_(environment.screens ? std::move(environment.screens) : QtScreens) {
  setObjectName("FMain");
  setWindowTitle("Quillarno");
  setFont(WindowFont());
  BuildControls();
  BuildMenus();
  SetTabOrder();
  ConnectSignals();
  resize(kDesignedWidth, menuBar()->sizeHint().height() + kDesignedHeight);
  FormCreate();
}

TFMain::~TFMain() = default;

void TFMain::BuildControls() {
  Central = Named(new QWidget(this), "Central");
  setCentralWidget(Central);
  Central->installEventFilter(this);

  Label1 = AutoLabel("入力ﾌｫﾙﾀﾞ", "Label1", 0, 12, Central);
  CBInputFolder = Named(new QComboBox(Central), "CBInputFolder");
  CBInputFolder->setEditable(true);
  CBInputFolder->setInsertPolicy(QComboBox::NoInsert);
  CBInputFolder->setGeometry(56, 8, 281, 20);
  BInputFolder = Captioned(new QPushButton("...", Central), "BInputFolder", 336, 8, 16, 20);
  Label2 = AutoLabel("出力ﾌｧｲﾙ", "Label2", 0, 36, Central);
  EOutputFile = Named(new QLineEdit(Central), "EOutputFile");
  EOutputFile->setGeometry(56, 32, 281, 20);
  BOutputFile = Captioned(new QPushButton("...", Central), "BOutputFile", 336, 32, 16, 20);

  PageControl = Named(new QTabWidget(Central), "PageControl");
  PageControl->setGeometry(0, 56, 353, 90);

  TSShuffleRandomize = Named(new QWidget, "TSShuffleRandomize");
  SBShuffle = Named(new QComboBox(TSShuffleRandomize), "SBShuffle");
  SBShuffle->addItems({"ｼｬｯﾌﾙする", "ﾗﾝﾀﾞﾏｲｽﾞする", "順序通り"});
  SBShuffle->setGeometry(8, 0, 185, 20);
  CBPath = Named(new QComboBox(TSShuffleRandomize), "CBPath");
  CBPath->addItems(
      {"ﾊﾟｽ名を含めない", "入力ﾌｫﾙﾀﾞからの相対ﾊﾟｽ", "出力ﾌｧｲﾙからの相対ﾊﾟｽ", "絶対ﾊﾟｽ"});
  CBPath->setGeometry(8, 22, 185, 20);
  CBMakeBackup = Captioned(new QCheckBox("ﾊﾞｯｸｱｯﾌﾟを作成する", TSShuffleRandomize), "CBMakeBackup",
                           8, 44, 129, 17);
  CBMakeBackup->setChecked(true);
  CBUsePercent = Captioned(new QCheckBox("再生率を考慮する", TSShuffleRandomize), "CBUsePercent",
                           216, 0, 121, 17);
  Label3 = AutoLabel("出力ﾘｽﾄ数", "Label3", 216, 26, TSShuffleRandomize);
  EOutputCount = NumberEdit("EOutputCount", 280, 22, 33, "32767", TSShuffleRandomize);
  UDOutputCount = UpDown(EOutputCount, "UDOutputCount", 0, kMaxOutputCount, 0, TSShuffleRandomize);
  CBCursorPercent = Captioned(new QCheckBox("左右矢印で再生率を変更する", TSShuffleRandomize),
                              "CBCursorPercent", 168, 44, 169, 17);
  PageControl->addTab(TSShuffleRandomize, "ｼｬｯﾌﾙ・ﾗﾝﾀﾞﾏｲｽﾞ");

  TSInputFolder = Named(new QWidget, "TSInputFolder");
  CBSearchSubFolder = Captioned(new QCheckBox("ｻﾌﾞﾌｫﾙﾀﾞも検索する", TSInputFolder),
                                "CBSearchSubFolder", 0, 2, 121, 17);
  CBSearchSubFolder->setChecked(true);
  GroupBox1 = Named(new QGroupBox("ﾌｫﾙﾀﾞ検索対象拡張子", TSInputFolder), "GroupBox1");
  GroupBox1->setGeometry(0, 22, 345, 40);
  CBm3u = Captioned(new QCheckBox("m3u", GroupBox1), "CBm3u", 8, 16, 49, 17);
  CBmp3 = Captioned(new QCheckBox("mp3", GroupBox1), "CBmp3", 152, 16, 49, 17);
  CBmp3->setChecked(true);
  CBmp4 = Captioned(new QCheckBox("mp4", GroupBox1), "CBmp4", 280, 16, 49, 17);
  CBmp4->setChecked(true);
  CBNoDuplication = Captioned(new QCheckBox("重複ﾌｧｲﾙはﾘｽﾄｱｯﾌﾟしない", TSInputFolder),
                              "CBNoDuplication", 144, 2, 161, 17);
  CBNoDuplication->setChecked(true);
  PageControl->addTab(TSInputFolder, "検索ｵﾌﾟｼｮﾝ");

  TSOutput = Named(new QWidget, "TSOutput");
  CBOutputDivision =
      Captioned(new QCheckBox("出力ﾌｧｲﾙを分割する", TSOutput), "CBOutputDivision", 0, 0, 153, 17);
  EDivideCount = NumberEdit("EDivideCount", 176, 20, 41, "32767", TSOutput);
  UDDivideCount = UpDown(EDivideCount, "UDDivideCount", 1, 32767, 100, TSOutput);
  RBFixListCount =
      Captioned(new QRadioButton("出力ﾘｽﾄ数一定", TSOutput), "RBFixListCount", 0, 22, 113, 17);
  RBFixListCount->setChecked(true);
  RBFixFileCount =
      Captioned(new QRadioButton("出力ﾌｧｲﾙ数一定", TSOutput), "RBFixFileCount", 0, 46, 113, 17);
  Label5 = AutoLabel("ﾘｽﾄで分割する", "Label5", 240, 24, TSOutput);
  LDivideInformation = AutoLabel("ﾌｧｲﾙに分割されます", "LDivideInformation", 176, 48, TSOutput);
  LDivideInformation->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{EDivideCount, UDDivideCount, RBFixListCount,
                                                    RBFixFileCount, Label5}) {
    w->setEnabled(false);
  }
  PageControl->addTab(TSOutput, "出力分割");

  TSSequentialNumber = Named(new QWidget, "TSSequentialNumber");
  EFigure = NumberEdit("EFigure", 8, 8, 25, "10", TSSequentialNumber);
  UDFigure = UpDown(EFigure, "UDFigure", 1, 10, 1, TSSequentialNumber);
  Label4 = AutoLabel("桁の連番を付加する", "Label4", 56, 12, TSSequentialNumber);
  EStartNum = NumberEdit("EStartNum", 8, 38, 41, "32767", TSSequentialNumber);
  UDStartNum = UpDown(EStartNum, "UDStartNum", 0, 32767, 1, TSSequentialNumber);
  Label6 = AutoLabel("番から開始する", "Label6", 72, 42, TSSequentialNumber);
  for (QWidget* w :
       std::initializer_list<QWidget*>{EFigure, UDFigure, Label4, EStartNum, UDStartNum, Label6}) {
    w->setEnabled(false);
  }
  PageControl->addTab(TSSequentialNumber, "連番規則");

  Panel1 = Named(new QFrame(Central), "Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setGeometry(0, 146, 353, 151);
  HeaderControl = Named(new QHeaderView(Qt::Horizontal, Panel1), "HeaderControl");
  auto* sections = new QStandardItemModel(0, 2, HeaderControl);
  sections->setHorizontalHeaderLabels({"指定ﾌｧｲﾙ", "再生率"});
  HeaderControl->setModel(sections);
  HeaderControl->setSectionsClickable(false);
  HeaderControl->setSectionResizeMode(QHeaderView::Fixed);
  HeaderControl->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  HeaderControl->resizeSection(0, 280);
  HeaderControl->resizeSection(1, kPercentSectionWidth);
  HeaderControl->setGeometry(1, 1, 351, 17);
  HeaderControl->setEnabled(false);
  // Not clickable, but its titles read as clearly as the table's.
  QPalette titles = HeaderControl->palette();
  for (const auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
    titles.setColor(QPalette::Disabled, role, titles.color(QPalette::Active, role));
  }
  HeaderControl->setPalette(titles);

  SGm3u = Named(new ListGrid(Panel1), "SGm3u");
  SGm3u->setGeometry(1, 18, 351, 132);
  SGm3u->setFrameShape(QFrame::NoFrame);
  SGm3u->horizontalHeader()->hide();
  SGm3u->verticalHeader()->hide();
  SGm3u->verticalHeader()->setMinimumSectionSize(16);
  SGm3u->verticalHeader()->setDefaultSectionSize(16);
  SGm3u->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  SGm3u->setShowGrid(true);
  SGm3u->setSelectionBehavior(QAbstractItemView::SelectRows);
  SGm3u->setSelectionMode(QAbstractItemView::SingleSelection);
  SGm3u->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SGm3u->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SGm3u->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  SGm3u->setTabKeyNavigation(false);
  SGm3u->setWordWrap(false);
  model_ = new SpecifiedListModel(workspace_, SGm3u);
  SGm3u->setModel(model_);
  SGm3u->setItemDelegate(new CellDelegate(SGm3u));
  SGm3u->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  SGm3u->setColumnWidth(1, kPercentColumnWidth);
  SGm3u->installEventFilter(this);
  SGm3u->setCurrentIndex(model_->index(0, 0));

  StatusBar = Named(statusBar(), "StatusBar");
  StatusBar->setFixedHeight(kStatusBarHeight);
  StatusLabel = Named(new QLabel, "StatusText");
  StatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusBar->addWidget(StatusLabel, 1);
  // In the status bar only while a search runs: a hidden permanent widget keeps its room.
  LCancel = Named(new QLabel(StatusBar), "LCancel");
  LCancel->setTextFormat(Qt::RichText);
  LCancel->hide();
  ACancel = Named(new QAction(this), "ACancel");
  ACancel->setShortcut(Qt::Key_Escape);
  ACancel->setShortcutContext(Qt::WindowShortcut);
  ACancel->setEnabled(false);
  addAction(ACancel);

  // The drop targets hook their controls as soon as they are set, as when the window is loaded.
  const auto dropTarget = [this](const char* name, QWidget* control, auto handler) {
    auto* target = Named(new TFileDrop(this), name);
    target->SetControl(control);
    target->SetOnFileDrop([this, handler](TFileDrop&, int, const std::vector<std::string>& files,
                                          int, int) { (this->*handler)(files); });
    target->Loaded();
    return target;
  };
  FDInputFile = dropTarget("FDInputFile", CBInputFolder, &TFMain::FDInputFileFileDrop);
  FDOutputFile = dropTarget("FDOutputFile", EOutputFile, &TFMain::FDOutputFileFileDrop);
  FDmp3 = dropTarget("FDmp3", SGm3u, &TFMain::FDmp3FileDrop);

  OpenDialog = {FileDialogState::kOpen,
                "入力ﾌｧｲﾙ指定ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ",
                "ﾌﾟﾚｲﾘｽﾄﾌｧｲﾙ (*.m3u)|*.m3u|全てのﾌｧｲﾙ　(*.*)|*.*",
                "m3u",
                true,
                true,
                "",
                "Dummy"};
  ODInputFolder = {
      FileDialogState::kFolder, "入力ﾌｫﾙﾀﾞ指定ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ", "", "", false, true, "", ""};
  SDOutputDialog = {FileDialogState::kSave,
                    "出力ﾌｧｲﾙ指定ﾀﾞｲｱﾛｸﾎﾞｯｸｽ",
                    "ﾌﾟﾚｲﾘｽﾄﾌｧｲﾙ (*.m3u)|*.m3u",
                    "m3u",
                    false,
                    false,
                    "",
                    ""};
#ifdef Q_OS_WIN
  ODEditor = {FileDialogState::kOpen, "", "ｴﾃﾞｨﾀﾌｧｲﾙ (*.exe)|*.exe", "exe", false, true, "", ""};
#else
  // Programs here carry no ".exe": the editor dialog lists every file and appends nothing.
  ODEditor = {FileDialogState::kOpen, "", "", "", false, true, "", ""};
#endif
  SDSaveOriginal = {FileDialogState::kSave,
                    "ｵﾘｼﾞﾅﾙﾌﾟﾚｲﾘｽﾄ保存ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ",
                    "ﾌﾟﾚｲﾘｽﾄﾌｧｲﾙ (*.m3u)|*.m3u|全てのﾌｧｲﾙ (*.*)|*.*",
                    "m3u",
                    false,
                    false,
                    "",
                    ""};
}

void TFMain::BuildMenus() {
  MFile = Named(menuBar()->addMenu("ﾌｧｲﾙ(&F)"), "MFile");
  MFInputFolder = Item(MFile, "入力ﾌｧｲﾙ指定(&I)...", "MFInputFolder");
  MFInputDir = Item(MFile, "入力ﾌｫﾙﾀﾞ指定(&D)...", "MFInputDir");
  MEOutputFile = Item(MFile, "出力ﾌｧｲﾙ指定(&O)...", "MEOutputFile");
  Separator(MFile, "N2");
  MFMakem3u = Item(MFile, "m3u出力(&M)", "MFMakem3u");
  MFSave = Item(MFile, "保存(&S)...", "MFSave");
  Separator(MFile, "N3");
  MFExit = Item(MFile, "終了(&E)", "MFExit");

  MEdit = Named(menuBar()->addMenu("編集(&E)"), "MEdit");
  MEClear = Item(MEdit, "ｸﾘｱ(&C)", "MEClear");
  MEChangePercent = Item(MEdit, "再生率変更(&P)...", "MEChangePercent");
  MEFitFileCount = Item(MEdit, "出力ﾌｧｲﾙ数を指定ﾌｧｲﾙ数に合わせる(&S)", "MEFitFileCount");
  Separator(MEdit, "N4");
  MEOpenOutputFile = Item(MEdit, "出力ﾌｧｲﾙをｴﾃﾞｨﾀで開く(&O)", "MEOpenOutputFile");

  MWindow = Named(menuBar()->addMenu("ｳｨﾝﾄﾞｳ(&W)"), "MWindow");
  MWResize = Item(MWindow, "ﾘｻｲｽﾞでﾌｨｯﾄ(&S)", "MWResize");
  MWRemove = Item(MWindow, "ﾘﾑｰﾌﾞでﾌｨｯﾄ(&M)", "MWRemove");
  Separator(MWindow, "N1");
  MSaveWindowPos = Item(MWindow, "位置保存(&P)", "MSaveWindowPos");

  MSetting = Named(menuBar()->addMenu("設定(&S)"), "MSetting");
  MSEditor = Item(MSetting, "ﾌｧｲﾙを開くｴﾃﾞｨﾀ(&E)...", "MSEditor");
  MSSaveSetting = Item(MSetting, "設定保存(&S)", "MSSaveSetting");
  Separator(MSetting, "N6");
  MSSpreadArtists = Item(MSetting, "同じｱｰﾃｨｽﾄを続けない(&A)", "MSSpreadArtists");
  MSSpreadArtists->setCheckable(true);
  MSExtInf = Item(MSetting, "曲情報を出力する(#EXTINF)(&I)", "MSExtInf");
  MSExtInf->setCheckable(true);
  Separator(MSetting, "N7");
  MSExtOther = Item(MSetting, "その他の拡張子(&X)...", "MSExtOther");

  MHelp = Named(menuBar()->addMenu("ﾍﾙﾌﾟ(&H)"), "MHelp");
  MHContents = Item(MHelp, "目次(&C)", "MHContents");
  Separator(MHelp, "N5");
  MHAbout = Item(MHelp, "ﾊﾞｰｼﾞｮﾝ情報(&A)", "MHAbout");
}

void TFMain::SetTabOrder() {
  const std::initializer_list<QWidget*> order = {EOutputFile,
                                                 BOutputFile,
                                                 SGm3u,
                                                 CBInputFolder,
                                                 BInputFolder,
                                                 PageControl,
                                                 SBShuffle,
                                                 CBPath,
                                                 CBMakeBackup,
                                                 CBUsePercent,
                                                 EOutputCount,
                                                 CBCursorPercent,
                                                 CBSearchSubFolder,
                                                 CBm3u,
                                                 CBmp3,
                                                 CBmp4,
                                                 CBNoDuplication,
                                                 CBOutputDivision,
                                                 EDivideCount,
                                                 RBFixListCount,
                                                 RBFixFileCount,
                                                 EFigure,
                                                 EStartNum};
  QWidget* previous = nullptr;
  for (QWidget* w : order) {
    if (previous != nullptr) setTabOrder(previous, w);
    previous = w;
  }
  EOutputFile->setFocus();
}

void TFMain::ConnectSignals() {
  Settings& s = workspace_.settings;
  workspace_.status = [this](const std::string& text) { ShowStatus(text); };
  workspace_.pumpEvents = [this] { PumpEvents(); };
  workspace_.readTrackInfo = tags_.SourceFor(workspace_);

  const auto onToggle = [this](QAbstractButton* box, auto apply) {
    connect(box, &QAbstractButton::toggled, this,
            [this, apply](bool on) { Guard([&] { apply(on); }); });
  };
  onToggle(CBMakeBackup, [&s](bool on) { s.MakeBackup = on; });
  onToggle(CBUsePercent, [&s](bool on) { s.UsePercent = on; });
  onToggle(CBCursorPercent, [&s](bool on) { s.CursorPercent = on; });
  onToggle(CBSearchSubFolder, [&s](bool on) { s.AddSubFolder = on; });
  onToggle(CBm3u, [&s](bool on) { s.Extm3u = on; });
  onToggle(CBmp3, [&s](bool on) { s.Extmp3 = on; });
  onToggle(CBmp4, [&s](bool on) { s.Extmp4 = on; });
  onToggle(CBNoDuplication, [this, &s](bool on) {
    s.NoDuplication = on;
    CBNoDuplicationClick();
  });
  onToggle(CBOutputDivision, [this, &s](bool on) {
    s.DividePlaylist = on;
    CBOutputDivisionClick();
  });
  // A radio button acts when it becomes the selected one only.
  onToggle(RBFixListCount, [this, &s](bool on) {
    s.FixListCount = on;
    if (on) RBFixListCountClick();
  });
  onToggle(RBFixFileCount, [this](bool on) {
    if (on) RBFixFileCountClick();
  });

  connect(SBShuffle, &QComboBox::currentIndexChanged, this,
          [&s](int index) { s.Shuffle = static_cast<OrderMode>(index); });
  // Every change of the path style, the user's or a stored one, shows at once.
  connect(CBPath, &QComboBox::currentIndexChanged, this, [this, &s](int index) {
    s.Path = static_cast<PathStyle>(index);
    Guard([&] { CBPathChange(); });
  });

  connect(UDOutputCount, &TUpDown::PositionChanged, this,
          [this](int position) { workspace_.OutputCount = position; });
  connect(UDDivideCount, &TUpDown::PositionChanged, this,
          [&s](int position) { s.DivideCount = position; });
  connect(UDFigure, &TUpDown::PositionChanged, this,
          [&s](int position) { s.FigureCount = position; });
  connect(UDStartNum, &TUpDown::PositionChanged, this,
          [&s](int position) { s.StartNumber = position; });
  connect(EOutputCount, &QLineEdit::textChanged, this,
          [this] { Guard([&] { EOutputCountChange(); }); });
  connect(EDivideCount, &QLineEdit::textChanged, this,
          [this] { Guard([&] { EDivideCountChange(); }); });

  connect(EOutputFile, &QLineEdit::textChanged, this, [this](const QString& text) {
    Guard([&] {
      workspace_.OutputFileName = BytesFromQString(text);
      EOutputFileChange();
    });
  });
  connect(CBInputFolder, &QComboBox::editTextChanged, this, [this](const QString& text) {
    Guard([&] { workspace_.InputFolder = BytesFromQString(text); });
  });

  connect(MSSpreadArtists, &QAction::toggled, this, [&s](bool on) { s.SpreadArtists = on; });
  connect(MSExtInf, &QAction::toggled, this, [&s](bool on) { s.ExtInf = on; });

  connect(MFile, &QMenu::aboutToShow, this, [this] { Guard([&] { MFileClick(); }); });
  connect(MEdit, &QMenu::aboutToShow, this, [this] { Guard([&] { MEditClick(); }); });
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
    startupSettings = IniFile::Open(settingsFile_);
  } catch (const std::exception&) {
    ShowStatus(InWindowLanguage(
        {MessageKind::kSettingsUnreadable, {ExceptionMessage(std::current_exception())}}));
  }
  const Settings stored = LoadSettings(startupSettings, RectToBounds(OuterBounds()));
  ApplySettings(stored);
  PlaceAtStartup(startupSettings);
  OpenDialog.folder = SDSaveOriginal.folder = SDOutputDialog.folder = stored.DefaultDir;
  ODInputFolder.folder = stored.DefaultDir;
  ODEditor.folder = std::string(FolderOfFile(stored.Editor));
  PageControl->setCurrentWidget(TSShuffleRandomize);
  // From here on a change of the shown page is the user's.
  connect(PageControl, &QTabWidget::currentChanged, this,
          [this] { Guard([&] { PageControlChange(); }); });
}

void TFMain::ApplySettings(const Settings& s) {
  // Key by key, each through its control, with the effects of the user's own change.
  SBShuffle->setCurrentIndex(s.Shuffle);
  CBUsePercent->setChecked(s.UsePercent);
  CBPath->setCurrentIndex(s.Path);
  workspace_.settings.Editor = s.Editor;
  CBMakeBackup->setChecked(s.MakeBackup);
  CBCursorPercent->setChecked(s.CursorPercent);
  MSSpreadArtists->setChecked(s.SpreadArtists);
  CBSearchSubFolder->setChecked(s.AddSubFolder);
  CBNoDuplication->setChecked(s.NoDuplication);
  CBm3u->setChecked(s.Extm3u);
  CBmp3->setChecked(s.Extmp3);
  CBmp4->setChecked(s.Extmp4);
  workspace_.settings.ExtOther = s.ExtOther;
  CBOutputDivision->setChecked(s.DividePlaylist);
  (s.FixListCount ? RBFixListCount : RBFixFileCount)->setChecked(true);
  UDDivideCount->SetPosition(s.DivideCount);
  UDFigure->SetPosition(s.FigureCount);
  UDStartNum->SetPosition(s.StartNumber);
  MSExtInf->setChecked(s.ExtInf);
  workspace_.settings.Comment = s.Comment;
  workspace_.settings.PageSize = s.PageSize;
  workspace_.settings.DefaultName = s.DefaultName;
}

QMargins TFMain::FrameMargins() { return ReportedFrame(*this).value_or(QMargins()); }

Rect TFMain::OuterBounds() { return ToRect(geometry().marginsAdded(FrameMargins())); }

void TFMain::SetOuterBounds(const Rect& bounds, const QMargins& frame) {
  const WindowBounds b = RectToBounds(bounds);
  setGeometry(b.Left + frame.left(), b.Top + frame.top(),
              std::max(0, b.Width - frame.left() - frame.right()),
              std::max(0, b.Height - frame.top() - frame.bottom()));
}

ScreenFitting TFMain::FittingFor(const Rect& bounds) const {
  const std::vector<ScreenArea> screens = screens_();
  if (screens.empty()) return ScreenFitting({bounds, bounds});
  return ScreenFitting(ScreenOf(screens, bounds));
}

// Before the window is first shown. The frame is the one the window manager says it will draw,
// never a guess: the client area then makes the outer bounds come out as placed. Where the window
// manager can only tell its frame once the window is mapped, the placement is checked then.
void TFMain::PlaceAtStartup(const IniFile& settings) {
  const std::optional<QMargins> frame = AskFrameBeforeShowing(*this, kFrameAnswerMs);
  const QMargins f = frame.value_or(QMargins());
  // Keys that are not stored take the window's own outer bounds, as they are now.
  const Rect own = ToRect(geometry().marginsAdded(f));
  const Settings stored = LoadSettings(settings, RectToBounds(own));
  const Rect rect = BoundsToRect({stored.Top, stored.Left, stored.Width, stored.Height});
  // A stored Top and Left come out the same whatever the window's own position is.
  const Settings elsewhere = LoadSettings(settings, {own.Top + 1, own.Left + 1, 0, 0});
  const bool positioned = elsewhere.Top == stored.Top && elsewhere.Left == stored.Left;
  if (positioned || !FrameComesFromWindowManager()) {
    startupTarget_ = FittingFor(rect).StartupPlacement(rect);
    SetOuterBounds(*startupTarget_, f);
  } else {
    // No stored position: the window manager chooses one, as for any new window; the size is
    // applied now and the position checked once the window is mapped.
    startupTarget_.reset();
    const WindowBounds b = RectToBounds(rect);
    resize(std::max(0, b.Width - f.left() - f.right()),
           std::max(0, b.Height - f.top() - f.bottom()));
  }
  if (FrameComesFromWindowManager()) {
    placementCheck_ = new QTimer(this);
    placementCheck_->setInterval(kPlacementCheckIntervalMs);
    connect(placementCheck_, &QTimer::timeout, this, [this] { Guard([&] { CheckPlacement(); }); });
  }
}

// Once the window is mapped and the window manager has told its frame, the outer bounds are
// compared with the placement, once: a window manager that placed the window elsewhere is
// corrected once and then left alone.
void TFMain::CheckPlacement() {
  const std::optional<QMargins> frame = ReportedFrame(*this);
  const bool exposed = windowHandle() != nullptr && windowHandle()->isExposed();
  const QRect client = geometry();
  if (!exposed || !frame || client != checkedClient_ || *frame != checkedFrame_) {
    // Not known yet, or still changing: asked again at the next tick, until the deadline.
    checkedClient_ = client;
    checkedFrame_ = frame.value_or(QMargins());
    if (placementClock_.elapsed() >= kPlacementCheckMs) placementCheck_->stop();
    return;
  }
  placementCheck_->stop();
  const Rect outer = ToRect(client.marginsAdded(*frame));
  const Rect wanted = startupTarget_ ? *startupTarget_ : FittingFor(outer).StartupPlacement(outer);
  if (wanted != outer) SetOuterBounds(wanted, *frame);
}

template <typename Work>
void TFMain::Command(Work&& work, const CancelTexts& cancel) {
  ++commandDepth_;
  const CancelTexts* outer = std::exchange(cancel_, &cancel);
  const unsigned pumpsBefore = pumps_;
  const std::size_t refused = workspace_.list.LineBreakRefusals();
  std::exception_ptr failure;
  bool cancelled = false;
  {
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
    cancelRequested_ = false;
    if (!closing_) ShowStatus(cancel.done);  // a closing window says nothing more
  }
  if (commandDepth_ == 0) {
    cancelRequested_ = false;
    ShowCancel(false);
  }
  if (failure && pumps_ != pumpsBefore) {
    // A search ran: a close request that came after its last event pump (while it sorted and
    // added what it found) is seen before the error box would hold the window open. A closing
    // window reports nothing more.
    QCoreApplication::processEvents();
    if (closing_) failure = nullptr;
  }
  if (failure) HandleException(this, failure);
  // Names that no playlist line can hold were left out: the status text says how many.
  if (const std::size_t left = workspace_.list.LineBreakRefusals() - refused;
      !failure && !cancelled && !closing_ && left > 0) {
    ShowStatus(InWindowLanguage({MessageKind::kNamesWithLineBreak, {left}}));
  }
  Guarded(this, [this] { PutWorkspaceInControls(); });
  FlushStatus();
}

template <typename Work>
void TFMain::Guard(Work&& work) {
  Guarded(this, std::forward<Work>(work));
}

void TFMain::PutWorkspaceInControls() {
  model_->Sync();
  if (shownHistory_ != workspace_.InputHistory) {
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
  statusText_ = text;
  // Painting a text for every folder of a large search would cost more than the search: while a
  // command runs the label follows at most every 40 ms, and is brought up to date at its end.
  if (commandDepth_ == 0 || !statusClock_.isValid() || statusClock_.elapsed() >= 40) FlushStatus();
}

void TFMain::FlushStatus() {
  const QString text = QStringFromBytes(statusText_);
  if (StatusLabel->text() != text) StatusLabel->setText(text);
  statusClock_.start();
}

void TFMain::PumpEvents() {
  ++pumps_;
  model_->Sync();
  ShowCancel(true);
  QApplication::processEvents();
  if (closing_ || cancelRequested_) throw CommandCancelled{};
}

void TFMain::RequestCancel() {
  if (commandDepth_ > 0) cancelRequested_ = true;
}

void TFMain::ShowCancel(bool shown) {
  const CancelTexts* offered = shown ? cancel_ : nullptr;
  if (offered == shownCancel_) return;
  const bool wasShown = std::exchange(shownCancel_, offered) != nullptr;
  if (offered == nullptr) {
    StatusBar->removeWidget(LCancel);
  } else {
    LCancel->setText("<a href=\"cancel\">" + QString::fromUtf8(offered->caption) + "</a>");
    if (!wasShown) StatusBar->addPermanentWidget(LCancel);
    LCancel->show();
  }
  ACancel->setEnabled(offered != nullptr);
}

void TFMain::OpenInputItems(const std::vector<std::string>& items) {
  const InputSummary summary = quillarno::FDInputFileFileDrop(workspace_, items);
  if (!summary.otherFormats.empty()) {
    ShowStatus(NothingFoundText(summary.otherFormats.front(), workspace_.settings));
  }
}

void TFMain::OpenArguments(std::vector<std::string> files) {
  if (files.empty()) return;
  QMetaObject::invokeMethod(
      this, [this, files = std::move(files)] { FDInputFileFileDrop(files); }, Qt::QueuedConnection);
}

bool TFMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Central && event->type() == QEvent::Resize) {
    Guard([&] { FormResize(); });
  } else if (watched == SGm3u && event->type() == QEvent::KeyPress &&
             workspace_.settings.CursorPercent) {
    return SGm3uKeyDown(*static_cast<QKeyEvent*>(event));
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TFMain::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  if (event->type() == QEvent::Show && placementCheck_ != nullptr && !placementClock_.isValid()) {
    placementClock_.start();
    placementCheck_->start();
  }
  return handled;
}

void TFMain::closeEvent(QCloseEvent* event) {
  closing_ = true;
  QMainWindow::closeEvent(event);
}

void TFMain::FormResize() {
  const int clientWidth = Central->width();
  const int clientHeight = Central->height() + StatusBar->height();
  const int width = clientWidth + 8;  // the outer width of the designed window
  const auto atLeast0 = [](int n) { return std::max(0, n); };
  BInputFolder->move(width - 26, BInputFolder->y());
  BOutputFile->move(width - 26, BOutputFile->y());
  CBInputFolder->resize(atLeast0(width - 81), CBInputFolder->height());
  EOutputFile->resize(atLeast0(width - 81), EOutputFile->height());
  PageControl->resize(atLeast0(clientWidth), PageControl->height());
  Panel1->resize(atLeast0(clientWidth), atLeast0(clientHeight - 163));
  const int pathWidth = atLeast0(Panel1->width() - kPercentSectionWidth - 2);
  HeaderControl->resizeSection(0, pathWidth);
  SGm3u->setColumnWidth(0, pathWidth);
  // Inside the panel the header stays along the top edge and the grid fills the rest.
  HeaderControl->resize(atLeast0(Panel1->width() - 2), HeaderControl->height());
  SGm3u->resize(atLeast0(Panel1->width() - 2), atLeast0(Panel1->height() - 19));
}

void TFMain::MFileClick() {
  MFMakem3u->setEnabled(!EOutputFile->text().isEmpty() && workspace_.list.EntryCount() >= 1);
}

void TFMain::MEditClick() {
  MEOpenOutputFile->setEnabled(!EOutputFile->text().isEmpty() && !CBOutputDivision->isChecked());
  const int row = SGm3u->currentIndex().row();
  MEChangePercent->setEnabled(row >= 0 &&
                              static_cast<std::size_t>(row) < workspace_.list.EntryCount());
}

void TFMain::BInputFolderClick() {
  Command([&] {
    const auto files = dialogs_.RunFileDialog(this, OpenDialog);
    if (!files.empty()) ReadChosenInputFiles(workspace_, files);
  });
}

void TFMain::MFInputDirClick() {
  Command([&] {
    const auto folders = dialogs_.RunFileDialog(this, ODInputFolder);
    if (!folders.empty()) OpenInputItems(folders);
  });
}

void TFMain::BOutputFileClick() {
  Command([&] {
    const std::string folder = OutputDialogFolder(workspace_);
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
        if (found.count > 0) {
          ShowStatus(
              InWindowLanguage({MessageKind::kUnfindableLinesWritten, {found.count, found.lines}}));
        }
      },
      kOutputCancel);
}

void TFMain::MFSaveClick() {
  Command([&] {
    const auto files = dialogs_.RunFileDialog(this, SDSaveOriginal);
    if (!files.empty()) SaveOriginalPlaylist(workspace_, files.front());
  });
}

void TFMain::MEClearClick() {
  Command([&] { ClearWorkspace(workspace_); });
  SGm3u->setCurrentIndex(model_->index(0, 0));
}

void TFMain::MEChangePercentClick() {
  Command([&] {
    if (FPercent_ == nullptr) return;
    const int row = SGm3u->currentIndex().row();
    const SpecifiedEntry& entry = workspace_.list.Entry(static_cast<std::size_t>(row));
    const int position = StrToInt(entry.Percent);
    const auto percent = FPercent_->Ask(FileNamePart(entry.Path, workspace_.syntax), entry.Percent,
                                        position, workspace_.settings.PageSize);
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

void TFMain::OpenInEditor(const std::string& fileName) {
  const auto command =
      EditorCommandFor(workspace_.settings.Editor, fileName, DesktopEnvironment::FromProcess());
  std::string failure;
  if (!command) {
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
    const Rect outer = OuterBounds();
    ScreenFitting fitting = FittingFor(outer);
    Rect fitted = fitting.FitByResizing(outer);
    // A window wholly outside the area would have nothing left: it is moved in instead.
    if (fitted.Right <= fitted.Left || fitted.Bottom <= fitted.Top) {
      fitted = fitting.FitByMoving(outer);
    }
    SetOuterBounds(fitted, FrameMargins());
  });
}

void TFMain::MWRemoveClick() {
  Command([&] {
    const Rect outer = OuterBounds();
    SetOuterBounds(FittingFor(outer).FitByMoving(outer), FrameMargins());
  });
}

void TFMain::MSaveWindowPosClick() {
  Command([&] {
    try {
      SavePosition(settingsFile_, RectToBounds(OuterBounds()));
    } catch (const Error& e) {
      ShowStatus(InWindowLanguage({MessageKind::kPositionNotSaved, {e.Text(WindowLanguage())}}));
    }
  });
}

void TFMain::MSEditorClick() {
  Command([&] {
    const auto files = dialogs_.RunFileDialog(this, ODEditor);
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
  Guard([&] { dialogs_.ShowMessage(this, "Quillarno Version 1.0\n\rm3uﾌﾟﾚｲﾘｽﾄ作成ﾂｰﾙ"); });
}

void TFMain::FDInputFileFileDrop(const std::vector<std::string>& files) {
  Command([&] { OpenInputItems(files); });
}

void TFMain::FDOutputFileFileDrop(const std::vector<std::string>& files) {
  Command([&] { quillarno::FDOutputFileFileDrop(workspace_, files); });
}

void TFMain::FDmp3FileDrop(const std::vector<std::string>& files) {
  Command([&] { quillarno::FDmp3FileDrop(workspace_, files); });
}

void TFMain::EOutputFileChange() { model_->PathsChanged(); }

void TFMain::CBPathChange() { model_->PathsChanged(); }

void TFMain::CBNoDuplicationClick() {
  if (CBNoDuplication->isChecked()) {
    workspace_.list.RegisterAllPaths();
  } else {
    workspace_.list.ForgetRegisteredPaths();
  }
}

void TFMain::RBFixListCountClick() {
  SetAutoLabelText(Label5, "ﾘｽﾄで分割する");
  UpdateDivideInformation();
}

void TFMain::RBFixFileCountClick() {
  SetAutoLabelText(Label5, "ﾌｧｲﾙに分割する");
  UpdateDivideInformation();
}

void TFMain::PageControlChange() {
  if (PageControl->currentWidget() == TSOutput) UpdateDivideInformation();
}

bool TFMain::SGm3uKeyDown(const QKeyEvent& event) {
  const RateKey key = event.key() == Qt::Key_Left    ? RateKey::Left
                      : event.key() == Qt::Key_Right ? RateKey::Right
                                                     : RateKey::Other;
  bool changed = false;
  Command([&] {
    const int row = SGm3u->currentIndex().row();
    const SpecifiedList& list = workspace_.list;
    const bool entry = row >= 0 && static_cast<std::size_t>(row) < list.EntryCount();
    const int percent =
        PercentAfterKey(entry ? list.Entry(std::size_t(row)).Percent : "", key,
                        (event.modifiers() & Qt::ShiftModifier) != 0, workspace_.settings.PageSize);
    workspace_.list.SetPercent(static_cast<std::size_t>(row), std::to_string(percent));
    model_->RowChanged(row);
    changed = true;
  });
  // A failed key goes no further; Left and Right never reach the grid.
  return !changed || key != RateKey::Other;
}

void TFMain::ApplyDivisionSwitch() {
  const bool on = CBOutputDivision->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{EDivideCount, UDDivideCount, Label5}) {
    w->setEnabled(on);
  }
  LDivideInformation->setVisible(on);
  for (QWidget* w :
       std::initializer_list<QWidget*>{RBFixListCount, RBFixFileCount, EFigure, UDFigure, Label4,
                                       EStartNum, UDStartNum, Label6}) {
    w->setEnabled(on);
  }
}

void TFMain::UpdateDivideInformation() {
  SetAutoLabelText(LDivideInformation, QStringFromBytes(DivideInformationText(
                                           RBFixListCount->isChecked(), UDOutputCount->Position(),
                                           UDDivideCount->Position())));
}

}  // namespace quillarno
