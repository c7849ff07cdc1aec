#include "filedrop/file_drop.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QUrl>
#include <memory>
#include <stdexcept>

#include "filedrop/exception_handler.h"
#include "util/errors.h"

namespace quillarno {
namespace {

using Names = std::vector<std::string>;

std::unique_ptr<QMimeData> FileData(const QStringList& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data->setUrls(urls);
  return data;
}

std::unique_ptr<QMimeData> RawUriList(const QByteArray& uriList) {
  auto data = std::make_unique<QMimeData>();
  data->setData("text/uri-list", uriList);
  return data;
}

struct DragAnswer {
  bool entered = false;  // the drag entering the widget was accepted
  bool dropped = false;  // and then the drop
  Qt::DropAction action = Qt::IgnoreAction;
};

// Sends the drop of `data` on `receiver` at `point`, after an accepted entry, as a file manager
// does (offering copy, move and link); the handler has not run yet when this returns.
DragAnswer DropOnly(QWidget& receiver, QPoint point, const QMimeData& data) {
  constexpr Qt::DropActions kOffered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  DragAnswer answer;
  QDragEnterEvent enter(point, kOffered, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&receiver, &enter);
  answer.entered = enter.isAccepted();
  if (!answer.entered) return answer;
  QDropEvent drop(point, kOffered, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&receiver, &drop);
  answer.dropped = drop.isAccepted();
  answer.action = drop.dropAction();
  return answer;
}

// The drop, then what the event loop runs right after it.
DragAnswer DragAndDrop(QWidget& receiver, QPoint point, const QMimeData& data) {
  const DragAnswer answer = DropOnly(receiver, point, data);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  return answer;
}

// A form with the three kinds of controls the window watches, and a component owned by the form
// that records every drop it reports.
class FileDropTest : public ::testing::Test {
 protected:
  struct Call {
    TFileDrop* sender;
    int num;
    Names files;
    QPoint point;
  };

  FileDropTest() {
    form.resize(500, 400);
    table = new QTableWidget(4, 2, &form);
    table->setGeometry(10, 10, 300, 200);
    combo = new QComboBox(&form);
    combo->setEditable(true);
    combo->setGeometry(10, 220, 300, 30);
    combo->setEditText("keep");
    edit = new QLineEdit("keep", &form);
    edit->setGeometry(10, 260, 300, 30);
    drop = new TFileDrop(&form);
    drop->SetOnFileDrop([this](TFileDrop& sender, int num, const Names& files, int x, int y) {
      calls.push_back({&sender, num, files, QPoint(x, y)});
    });
    form.show();  // lays the table out: its viewport then sits beside the headers
  }

  QWidget form;
  QTableWidget* table;
  QComboBox* combo;
  QLineEdit* edit;
  TFileDrop* drop;
  std::vector<Call> calls;
};

TEST_F(FileDropTest, ThreeFilesOnTheTableGiveOneCallWithTheNamesInOrder) {
  drop->SetControl(table);
  QWidget& viewport = *table->viewport();
  ASSERT_NE(viewport.pos(), QPoint(0, 0));
  EXPECT_TRUE(viewport.acceptDrops());

  const auto data = FileData({"/music/b.mp3", "/music/a.mp3", "/music/日本/c.mp3"});
  const DragAnswer answer = DragAndDrop(viewport, QPoint(7, 9), *data);

  EXPECT_TRUE(answer.entered);
  EXPECT_TRUE(answer.dropped);
  EXPECT_EQ(answer.action, Qt::CopyAction);  // a move would let the file manager delete the files
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].sender, drop);
  EXPECT_EQ(calls[0].num, 3);
  EXPECT_EQ(calls[0].files,
            (Names{"/music/b.mp3", "/music/a.mp3", "/music/\xE6\x97\xA5\xE6\x9C\xAC/c.mp3"}));
  EXPECT_EQ(calls[0].point, viewport.mapTo(table, QPoint(7, 9)));

  // The table's own area around the viewport (its headers pass drops up to it) is a target too.
  EXPECT_TRUE(DragAndDrop(*table, QPoint(2, 3), *data).dropped);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].point, QPoint(2, 3));
}

TEST_F(FileDropTest, NamesArriveAsTheirBytesAndWhole) {
  drop->SetControl(edit);
  const std::string longName = "/music/" + std::string(320, 'n') + ".mp3";
  const auto data = RawUriList("file:///music/%93%FA%96%7B.mp3\r\nfile://" +
                               QByteArray::fromStdString(longName) + "\r\n");
  EXPECT_TRUE(DragAndDrop(*edit, QPoint(1, 1), *data).dropped);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].files, (Names{"/music/\x93\xFA\x96\x7B.mp3", longName}));
}

TEST_F(FileDropTest, AFileDropOnTheComboBoxNeverReachesItsLineEdit) {
  drop->SetControl(combo);
  QLineEdit& lineEdit = *combo->lineEdit();
  // File managers offer the names as text too; the line edit would insert that text.
  auto data = FileData({"/music/list.m3u"});
  data->setText("/music/list.m3u");

  EXPECT_TRUE(DragAndDrop(lineEdit, QPoint(5, 4), *data).dropped);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].files, Names{"/music/list.m3u"});
  EXPECT_EQ(calls[0].point, lineEdit.mapTo(combo, QPoint(5, 4)));
  EXPECT_EQ(combo->currentText(), "keep");

  // A drag of plain text, or of links that name no local file, is the line edit's own.
  QMimeData text;
  text.setText("typed");
  EXPECT_TRUE(DragAndDrop(lineEdit, QPoint(5, 4), text).dropped);
  auto link = RawUriList("http://example.com/a.mp3\r\n");
  link->setText("http://example.com/a.mp3");
  EXPECT_TRUE(DragAndDrop(lineEdit, QPoint(5, 4), *link).dropped);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_NE(combo->currentText(), "keep");
}

// An item view hands its viewport's drags up to itself; a text view takes them in the viewport.
TEST_F(FileDropTest, AScrollAreaIsWatchedThroughItsViewport) {
  auto* text = new QPlainTextEdit("keep", &form);
  drop->SetControl(text);
  EXPECT_TRUE(DragAndDrop(*text->viewport(), QPoint(5, 4), *FileData({"/music/a.mp3"})).dropped);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].point, text->viewport()->mapTo(text, QPoint(5, 4)));
  EXPECT_EQ(text->toPlainText(), "keep");
}

TEST_F(FileDropTest, ADropWithoutAHandlerIsFinishedAndNeverSeenByTheControl) {
  drop->SetOnFileDrop(nullptr);
  drop->SetControl(edit);
  auto data = FileData({"/music/a.mp3"});
  data->setText("/music/a.mp3");
  EXPECT_TRUE(DragAndDrop(*edit, QPoint(5, 4), *data).dropped);
  EXPECT_EQ(edit->text(), "keep");
}

TEST_F(FileDropTest, AcceptSwitchesTheWatchedWidgetsAtOnceWhileHooked) {
  drop->SetControl(table);
  QWidget& viewport = *table->viewport();
  const auto data = FileData({"/music/a.mp3"});

  drop->SetAccept(false);
  EXPECT_FALSE(table->acceptDrops());
  EXPECT_FALSE(viewport.acceptDrops());
  EXPECT_FALSE(DragAndDrop(viewport, QPoint(5, 5), *data).entered);
  EXPECT_TRUE(calls.empty());

  drop->SetAccept(true);
  EXPECT_TRUE(viewport.acceptDrops());
  EXPECT_TRUE(DragAndDrop(viewport, QPoint(5, 5), *data).dropped);
  EXPECT_EQ(calls.size(), 1u);

  // Writing the value it already has does nothing, not even to a widget changed meanwhile.
  viewport.setAcceptDrops(false);
  drop->SetAccept(true);
  EXPECT_FALSE(viewport.acceptDrops());
}

TEST_F(FileDropTest, AcceptWrittenWhileUnhookedTakesEffectAtTheNextHooking) {
  drop->SetAccept(false);
  EXPECT_TRUE(edit->acceptDrops());
  drop->SetControl(edit);
  EXPECT_FALSE(edit->acceptDrops());
  EXPECT_FALSE(DragAndDrop(*edit, QPoint(5, 4), *FileData({"/music/a.mp3"})).entered);
  EXPECT_TRUE(calls.empty());
}

TEST_F(FileDropTest, WritingControlRehooksTheSameControlAndLeavesAFormerOne) {
  drop->SetControl(table);
  drop->SetControl(table);
  EXPECT_EQ(drop->HookedWidget(), table);
  const auto data = FileData({"/music/a.mp3"});
  EXPECT_TRUE(DragAndDrop(*table->viewport(), QPoint(5, 5), *data).dropped);
  EXPECT_EQ(calls.size(), 1u);

  drop->SetControl(edit);
  EXPECT_EQ(drop->HookedWidget(), edit);
  DragAndDrop(*table->viewport(), QPoint(5, 5), *data);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_TRUE(DragAndDrop(*edit, QPoint(5, 5), *data).dropped);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(FileDropTest, TheWatchedControlDestroyedLeavesNoControlAndAcceptOff) {
  auto* doomed = new QTableWidget(2, 2, &form);
  drop->SetControl(doomed);
  delete doomed;
  EXPECT_EQ(drop->Control(), nullptr);
  EXPECT_FALSE(drop->Accept());
  EXPECT_EQ(drop->HookedWidget(), nullptr);

  // A new control is hooked with acceptance still off, until Accept is written.
  drop->SetControl(edit);
  EXPECT_FALSE(edit->acceptDrops());
  drop->SetAccept(true);
  EXPECT_TRUE(DragAndDrop(*edit, QPoint(5, 4), *FileData({"/music/a.mp3"})).dropped);
  EXPECT_EQ(calls.size(), 1u);

  // A former control destroyed later is none of the component's business.
  auto* former = new QLineEdit(&form);
  drop->SetControl(former);
  drop->SetControl(edit);
  delete former;
  EXPECT_EQ(drop->Control(), edit);
  EXPECT_TRUE(drop->Accept());
}

TEST_F(FileDropTest, TheComponentDestroyedAfterItsControlTouchesNothing) {
  auto* doomed = new QComboBox(&form);
  doomed->setEditable(true);
  drop->SetControl(doomed);
  delete doomed;
  delete drop;  // AddressSanitizer watches that no freed widget is touched
  drop = nullptr;
}

TEST_F(FileDropTest, WithoutAControlTheOwnerFormIsWatched) {
  drop->Loaded();
  EXPECT_EQ(drop->HookedWidget(), &form);
  EXPECT_TRUE(DragAndDrop(form, QPoint(400, 350), *FileData({"/music/a.mp3"})).dropped);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].point, QPoint(400, 350));

  // One whose control was set while loading keeps it.
  drop->SetControl(edit);
  drop->Loaded();
  EXPECT_EQ(drop->HookedWidget(), edit);
}

TEST_F(FileDropTest, WithoutAControlOrAnOwnerFormHookingFails) {
  const auto expectInvalidHandle = [](const auto& hook) {
    try {
      hook();
      ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Invalidate Window Handle in FileDrop");
    }
  };
  QObject notAWidget;
  TFileDrop ownedByObject(&notAWidget);
  expectInvalidHandle([&] { ownedByObject.Loaded(); });
  TFileDrop ownerless(nullptr);
  expectInvalidHandle([&] { ownerless.Loaded(); });

  // A child widget is no form; writing the control unhooks the former one before it fails.
  TFileDrop ownedByChild(table);
  ownedByChild.SetControl(edit);
  expectInvalidHandle([&] { ownedByChild.SetControl(nullptr); });
  EXPECT_EQ(ownedByChild.Control(), nullptr);
  EXPECT_EQ(ownedByChild.HookedWidget(), nullptr);
  int delivered = 0;
  ownedByChild.SetOnFileDrop([&](TFileDrop&, int, const Names&, int, int) { ++delivered; });
  DragAndDrop(*edit, QPoint(5, 4), *FileData({"/music/a.mp3"}));
  EXPECT_EQ(delivered, 0);
}

TEST_F(FileDropTest, InDesignModeNothingIsHooked) {
  drop->SetDesigning(true);
  drop->SetControl(table);
  EXPECT_EQ(drop->Control(), table);
  EXPECT_EQ(drop->HookedWidget(), nullptr);
  EXPECT_FALSE(table->viewport()->acceptDrops());
  DragAndDrop(*table->viewport(), QPoint(5, 5), *FileData({"/music/a.mp3"}));
  EXPECT_TRUE(calls.empty());

  TFileDrop ownerless(nullptr);
  ownerless.SetDesigning(true);
  EXPECT_NO_THROW(ownerless.Loaded());
}

TEST_F(FileDropTest, AFailingHandlerIsReportedAndTheDropStillEnds) {
  std::vector<std::pair<QObject*, std::string>> reports;
  SetExceptionReporter(
      [&](QObject* sender, const std::string& message) { reports.emplace_back(sender, message); });
  drop->SetOnFileDrop(
      [](TFileDrop&, int, const Names&, int, int) { throw std::runtime_error("壊れた"); });
  drop->SetControl(edit);
  auto data = FileData({"/music/a.mp3"});
  data->setText("/music/a.mp3");
  const DragAnswer answer = DragAndDrop(*edit, QPoint(5, 4), *data);
  SetExceptionReporter(nullptr);

  EXPECT_TRUE(answer.dropped);
  EXPECT_EQ(edit->text(), "keep");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, drop);
  EXPECT_EQ(reports[0].second, "壊れた");
}

// The drop is finished before the handler runs, so nothing it does holds the drag source.
TEST_F(FileDropTest, TheHandlerRunsFromTheEventLoopAfterTheDropHasEnded) {
  drop->SetControl(edit);
  const auto data = FileData({"/music/a.mp3"});
  const DragAnswer answer = DropOnly(*edit, QPoint(5, 4), *data);
  EXPECT_TRUE(answer.dropped);
  EXPECT_TRUE(calls.empty());
  QCoreApplication::processEvents();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].files, Names{"/music/a.mp3"});

  // A component gone before then makes no call.
  EXPECT_TRUE(DropOnly(*edit, QPoint(5, 4), *data).dropped);
  delete drop;
  drop = nullptr;
  QCoreApplication::processEvents();
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(FileDropTest, AHandlerMayFreeItsComponent) {
  drop->SetOnFileDrop([this](TFileDrop& sender, int, const Names&, int, int) {
    delete &sender;
    drop = nullptr;  // AddressSanitizer watches that the handler outlives its component
  });
  drop->SetControl(edit);
  EXPECT_TRUE(DragAndDrop(*edit, QPoint(5, 4), *FileData({"/music/a.mp3"})).dropped);
  EXPECT_EQ(drop, nullptr);
}

TEST(LocalFilesFromUriList, KeepsLocalFileLinesInOrder) {
  struct {
    const char* name;
    QByteArray uriList;
    Names expect;
  } cases[] = {
      {"CRLF lines", "file:///m/b.mp3\r\nfile:///m/a.mp3\r\n", {"/m/b.mp3", "/m/a.mp3"}},
      {"last line without CRLF", "file:///m/b.mp3\r\nfile:///m/a.mp3", {"/m/b.mp3", "/m/a.mp3"}},
      {"LF lines", "file:///m/b.mp3\nfile:///m/a.mp3\n", {"/m/b.mp3", "/m/a.mp3"}},
      {"comments and empty lines",
       "# from a file manager\r\n\r\nfile:///m/a.mp3\r\n",
       {"/m/a.mp3"}},
      {"localhost",
       "file://localhost/m/a.mp3\r\nfile://LOCALHOST/m/b.mp3",
       {"/m/a.mp3", "/m/b.mp3"}},
      {"no host part", "file:/m/a.mp3", {"/m/a.mp3"}},
      {"scheme in capitals", "FILE:///m/a.mp3", {"/m/a.mp3"}},
      {"other host", "file://server/m/a.mp3\r\nfile:///m/b.mp3", {"/m/b.mp3"}},
      {"other schemes",
       "http://example.com/a.mp3\r\nsmb://server/a.mp3\r\nfile:///m/b.mp3",
       {"/m/b.mp3"}},
      {"no path", "file://\r\nfile://localhost\r\nfile:m/a.mp3", {}},
      {"escapes", "file:///m/%E6%97%A5%20%23%25.mp3", {"/m/\xE6\x97\xA5 #%.mp3"}},
      {"Shift_JIS escapes",
       "file:///m/%93%FA%96%7B/%83%5C.mp3",
       {"/m/\x93\xFA\x96\x7B/\x83\x5C.mp3"}},
      {"%2F stays a byte", "file:///m/a%2Fb.mp3", {"/m/a/b.mp3"}},
      {"raw bytes pass", "file:///m/\x93\xFA.mp3", {"/m/\x93\xFA.mp3"}},
      {"a zero names no file", "file:///m/a%00.mp3\r\nfile:///m/b.mp3", {"/m/b.mp3"}},
      {"ended as a C string", QByteArray("file:///m/a.mp3\0", 16), {"/m/a.mp3"}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LocalFilesFromUriList(c.uriList), c.expect);
  }
}

}  // namespace
}  // namespace quillarno
