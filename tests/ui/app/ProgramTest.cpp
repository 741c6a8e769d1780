// The program as a process: its command line, and how it starts and ends.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "CommandLine.h"
#include "TermSignal.h"

namespace zpeek::test {
namespace {

const QString kProgram = QStringLiteral(ZPEEK_BIN_DIR "/zpeek");

struct Finished {
    int exitCode = -1;
    QString out, err;
};

// Runs the program to its end with no display at all, or with the display named one nobody serves.
Finished runWithoutDisplay(const QStringList& args, const QString& display = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(var);
    if (!display.isEmpty()) env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start(kProgram, args);
    EXPECT_TRUE(p.waitForFinished(20000));
    Finished r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(CommandLine, OptionsAreAnsweredWithoutADisplay) {
    struct Case {
        QStringList args;
        int exitCode;
        const char* out;  // expected in standard output ("" for nothing there)
        const char* err;  // expected in standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: zpeek [options] [FILE]", ""},
        {{"-h"}, 0, "-v, --version", ""},
        {{"--version"}, 0, "zpeek 2007.1\n", ""},
        {{"-v"}, 0, "zpeek 2007.1\n", ""},
        {{"--bogus"}, 2, "", "zpeek: Unknown option 'bogus'.\nUsage: zpeek"},
        {{"-x", "file"}, 2, "", "zpeek: Unknown option 'x'."},
        {{"one", "two"}, 2, "", "zpeek: only one FILE can be shown at a time.\nUsage:"},
        {{"--", "-a", "-b"}, 2, "", "only one FILE"},
        {{"--help"}, 0, "--compare", ""},
        {{"--compare", "one"}, 2, "", "zpeek: --compare takes two files: FILE and OTHER.\nUsage:"},
        {{"--compare", "a", "b", "c"}, 2, "", "--compare takes two files"},
        {{"--help"}, 0, "--structure", ""},
        {{"--structure"}, 2, "", "zpeek: --structure takes one FILE.\nUsage:"},
        {{"--structure", "a", "b"}, 2, "", "--structure takes one FILE."},
        {{"--format", "png", "a"}, 2, "", "zpeek: --format goes with --structure."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Finished r = runWithoutDisplay(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(*c.out ? r.out.contains(c.out) : r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    }
}

// --structure prints the tree as JSON lines without a window: by the format the file's bytes pick, by a
// name, by a .ksy file, or by a format in the user's own folder, which comes before a built-in one.
TEST(CommandLine, StructurePrintsTheTreeWithoutADisplay) {
    QTemporaryDir dir;
    const QByteArray gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                        20);
    QFile f(dir.path() + "/empty.gz");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(gz);
    f.close();
    QFile own(dir.path() + "/own.ksy");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("meta: {id: own}\nseq:\n  - {id: first, type: u1}\n");
    own.close();
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/home/.config/ZPEEK/formats"));
    QFile::copy(own.fileName(), dir.path() + "/home/.config/ZPEEK/formats/gzip.ksy");
    const struct {
        QStringList args;
        bool userHome;
        int exitCode;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--structure", f.fileName()},
         false,
         0,
         "{\"path\": \"os\", \"offset\": 9, \"size\": 1, \"kind\": \"enum\", \"value\": \"os::unix\"}",
         ""},
        {{"--structure", "--format", "gzip", f.fileName()}, false, 0, "\"path\": \"len_uncompressed\"", ""},
        {{"--structure", "--format", own.fileName(), f.fileName()},
         false,
         0,
         "{\"path\": \"first\", \"offset\": 0, \"size\": 1, \"kind\": \"int\", \"value\": 31}",
         ""},
        {{"--structure", "--format", "gzip", f.fileName()}, true, 0, "\"path\": \"first\"", ""},
        {{"--structure", "--format", "png", f.fileName()},
         false,
         1,
         "\"path\": \"signature\"",
         "zpeek: signature: the contents are not the fixed bytes the format names (validation-not-equal at "
         "offset 0)"},
        {{"--structure", "--format", "nonesuch", f.fileName()},
         false,
         1,
         "",
         "zpeek: no format named 'nonesuch'"},
        {{"--structure", dir.path() + "/missing"}, false, 1, "", "zpeek: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(var);
        env.remove("XDG_CONFIG_HOME");
        env.insert("HOME", c.userHome ? dir.path() + "/home" : dir.path());
        p.setProcessEnvironment(env);
        p.start(kProgram, c.args);
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.exitCode) << err.toStdString();
        EXPECT_TRUE(*c.out ? out.contains(c.out) : out.isEmpty()) << out.toStdString();
        EXPECT_TRUE(err.contains(c.err)) << err.toStdString();
    }
}

// Showing a file needs a display: without one the program says so in a line and ends with 1, no core.
TEST(CommandLine, WithoutADisplayAFileGetsOneLineAndStatusOne) {
    QTemporaryDir dir;
    QFile f(dir.path() + "/data.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("bytes");
    f.close();
    for (const QString& display : {QString(), QString(":7319")}) {
        SCOPED_TRACE(display.toStdString());
        const Finished r = runWithoutDisplay({f.fileName()}, display);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("zpeek: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("display")) << r.err.toStdString();
    }
}

TEST(CommandLine, TheFileKeepsItsBytesAndMayFollowTwoDashes) {
    struct Case {
        std::vector<std::string> argv;
        bool hasFile;
        std::string file;
    };
    const Case cases[] = {
        {{"zpeek"}, false, ""},
        {{"zpeek", "disk.img"}, true, "disk.img"},
        {{"zpeek", "--", "-x"}, true, "-x"},
        {{"zpeek", "--", "--"}, true, "--"},
        {{"zpeek", "-"}, true, "-"},
        {{"zpeek", "caf\xe9 \xff.bin"}, true, "caf\xe9 \xff.bin"},
        {{"zpeek", ""}, true, ""},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const CommandLine cl = parseCommandLine(static_cast<int>(c.argv.size()), argv.data());
        EXPECT_EQ(cl.action, CommandLine::Action::Run);
        EXPECT_EQ(cl.hasFile, c.hasFile);
        EXPECT_EQ(cl.file, c.file);
    }
}

// The program started on the offscreen platform through a shell line, with its own settings folder.
class Started {
public:
    explicit Started(const QString& shellLine) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", m_config.path());
        m_p.setProcessEnvironment(env);
        m_p.start("/bin/sh", {"-c", shellLine});
        EXPECT_TRUE(m_p.waitForStarted());
        QThread::msleep(1500);  // up, and in its event loop (or in its start-up message box)
        // However busy the machine, the program itself runs now (the shell has made way for it) and
        // answers SIGTERM.
        EXPECT_TRUE(waitFor([this] { return isProgram() && catchesSigterm(); }));
    }
    // Waits for cond, within a bound that no load reaches.
    static bool waitFor(const std::function<bool()>& cond) {
        for (int i = 0; i < 6000; ++i) {
            if (cond()) return true;
            QThread::msleep(10);
        }
        return cond();
    }
    ~Started() {
        if (m_p.state() != QProcess::NotRunning) m_p.kill();
        m_p.waitForFinished();
    }
    bool running() const { return m_p.state() == QProcess::Running; }
    // Names of the files the program holds open.
    QStringList openFiles() const {
        QStringList out;
        const QString fdDir = QString("/proc/%1/fd").arg(m_p.processId());
        for (const QString& fd :
             QDir(fdDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
            out << QFile::symLinkTarget(fdDir + "/" + fd);
        return out;
    }
    // Sends SIGTERM; returns the exit code once it ended (0 when it ended by itself, 143 when its grace
    // ran out), or -1 when it was killed or did not end.
    int terminate() {
        ::kill(static_cast<pid_t>(m_p.processId()), SIGTERM);
        if (!m_p.waitForFinished(60000)) return -1;
        return m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
    }

private:
    bool isProgram() const {
        return QFile::symLinkTarget(QString("/proc/%1/exe").arg(m_p.processId())) ==
               QFileInfo(kProgram).canonicalFilePath();
    }
    // SIGTERM's bit in the signals the process has a handler for.
    bool catchesSigterm() const {
        QFile status(QString("/proc/%1/status").arg(m_p.processId()));
        if (!status.open(QIODevice::ReadOnly)) return false;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
        return false;
    }

    QTemporaryDir m_config;
    QProcess m_p;
};

TEST(Program, StartsFromADeletedFolderAndOpensAnAbsolutePath) {
    QTemporaryDir dir;
    const QString file = dir.filePath("abs.bin");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("absolute");
    f.close();
    for (const QString& arg : {file, QString("relative.bin")}) {
        SCOPED_TRACE(arg.toStdString());
        const QString gone = dir.filePath("gone");
        ASSERT_TRUE(QDir().mkpath(gone));
        Started zpeek(QString("cd '%1' && rmdir '%1' && exec '%2' '%3'").arg(gone, kProgram, arg));
        ASSERT_TRUE(zpeek.running());
        if (arg == file) Started::waitFor([&] { return zpeek.openFiles().contains(file); });
        EXPECT_EQ(zpeek.openFiles().contains(file), arg == file);
        EXPECT_EQ(zpeek.terminate(), 0);
    }
}

TEST(Program, SigtermDuringTheStartUpMessageEndsTheProgram) {
    Started zpeek(QString("exec '%1' /no/such/file").arg(kProgram));
    ASSERT_TRUE(zpeek.running());
    EXPECT_EQ(zpeek.terminate(), 0);
}

// SIGTERM with nothing answering it (no event loop here): a second one ends the process at once, a
// first one within its two seconds of grace.
TEST(TermSignal, AnUnansweredSigtermStillEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int terms : {2, 1}) {
        SCOPED_TRACE(terms);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EXIT(
            {
                TermSignal::install();
                for (int i = 0; i < terms; ++i) std::raise(SIGTERM);
                std::this_thread::sleep_for(std::chrono::seconds(10));
                std::exit(0);
            },
            ::testing::ExitedWithCode(143), "");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(terms == 2 ? 1 : 4));
    }
}

}  // namespace
}  // namespace zpeek::test
