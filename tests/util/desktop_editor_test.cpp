/*
 * Checks how a command line for editing a text file is found: from a chosen program, the desktop's
 * default for text/plain, or a known editor on the path. The fixture points every folder of the
 * environment into a temporary one, so the desktop settings of the machine play no part. Tests
 * write entries, lists and programs there and compare the resulting command.
 */
#include "util/desktop_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace quillarno {
namespace {

using testing::TempDir;
using testing::WriteFile;
using Words = std::vector<std::string>;

TEST(SplitExecLine, WordsAndQuoting) {
  struct {
    const char* exec;
    Words words;
  } cases[] = {
      {"gedit %U", {"gedit", "%U"}},
      {"  kate  -b   %F ", {"kate", "-b", "%F"}},
      {R"("/opt/My Editor/ed" --new %f)", {"/opt/My Editor/ed", "--new", "%f"}},
      {R"(sh -c "echo \"a b\" \$HOME \\ \`x\`")", {"sh", "-c", R"(echo "a b" $HOME \ `x`)"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exec);
    EXPECT_EQ(SplitExecLine(c.exec), c.words);
  }
}

class DesktopEditorTest : public ::testing::Test {
 protected:
  DesktopEditorTest() {
    env.configHome = dir.file("config");
    env.configDirs = {dir.file("etc")};
    env.dataHome = dir.file("data");
    env.dataDirs = {dir.file("share")};
    env.path = {dir.file("bin1"), dir.file("bin2")};
  }
  // `folder` selects the data folder searched: "share" is in dataDirs, "data" is dataHome.
  void Entry(const std::string& id, const std::string& body, const char* folder = "share") {
    WriteFile(dir.file(std::string(folder) + "/applications/" + id), "[Desktop Entry]\n" + body);
  }
  void Program(const std::string& path, mode_t mode) {
    WriteFile(dir.file(path), "#!/bin/sh\n");
    ::chmod(dir.file(path).c_str(), mode);
  }
  TempDir dir;
  DesktopEnvironment env;
};

TEST_F(DesktopEditorTest, TheDesktopsDefaultForPlainText) {
  // The space and the semicolon show that the name reaches the editor as one argument, neither
  // split nor quoted.
  const std::string file = "/l/my mix;1.m3u";
  EXPECT_EQ(DesktopTextEditor(env, file), std::nullopt);

  // The first usable entry of the first list that names one: vim runs in a terminal, the missing
  // entry is passed over.
  WriteFile(dir.file("config/mimeapps.list"),
            "[Added Associations]\ntext/plain=other.desktop\n"
            "[Default Applications]\naudio/x-mpegurl=player.desktop\n"
            "text/plain=vim.desktop;missing.desktop;org.example.Edit.desktop;\n");
  // Must lose, although its entry is usable, because the list in configHome already names one that
  // works.
  WriteFile(dir.file("etc/mimeapps.list"), "[Default Applications]\ntext/plain=late.desktop\n");
  Entry("vim.desktop", "Exec=vim %F\nTerminal=true\n");
  Entry("late.desktop", "Exec=late %f\n");
  // %U becomes the file and %% a single percent sign, so --x=100%% arrives as --x=100%.
  Entry("org.example.Edit.desktop", "Name=Edit\nExec=edit --new-window %U --x=100%%\n", "data");
  EXPECT_EQ(DesktopTextEditor(env, file),
            (EditorCommand{"edit", {"--new-window", file, "--x=100%"}}));

  // Without a field code the file is appended as the last argument, and the quoted path stays one
  // word.
  Entry("org.example.Edit.desktop", "Exec=\"/opt/Ed it/ed\"\n", "data");
  EXPECT_EQ(DesktopTextEditor(env, file), (EditorCommand{"/opt/Ed it/ed", {file}}));
}

TEST_F(DesktopEditorTest, ACommonEditorOnThePath) {
  EXPECT_EQ(TextEditorOnPath(env), std::nullopt);
  Program("bin1/gedit", 0644);  // not executable
  Program("bin2/mousepad", 0755);
  Program("bin2/geany", 0755);
  // gedit lacks the execute bit and is passed over; mousepad wins over geany in the same folder,
  // so the result does not follow alphabetical order.
  EXPECT_EQ(TextEditorOnPath(env), dir.file("bin2/mousepad"));
}

TEST_F(DesktopEditorTest, TheChosenEditorComesFirst) {
  Program("bin1/kate", 0755);
  EXPECT_EQ(EditorCommandFor("/usr/bin/my editor", "a b.m3u", env),
            (EditorCommand{"/usr/bin/my editor", {"a b.m3u"}}));
  // An empty choice falls through to the path here, since no list names a default yet.
  EXPECT_EQ(EditorCommandFor("", "a b.m3u", env),
            (EditorCommand{dir.file("bin1/kate"), {"a b.m3u"}}));
  // Once a default exists it goes before kate on the path. This list lies beside the entries in a
  // data folder, not in a configuration folder.
  WriteFile(dir.file("share/applications/mimeapps.list"),
            "[Default Applications]\ntext/plain=ed.desktop\n");
  Entry("ed.desktop", "Exec=ed\n");
  EXPECT_EQ(EditorCommandFor("", "a b.m3u", env), (EditorCommand{"ed", {"a b.m3u"}}));
}

}  // namespace
}  // namespace quillarno
