// The file's type beside its length, Identify Selection, and the Embedded Files panel through the window:
// the finds listed with their offsets and lengths, a pick selecting one's bytes, its structure applied
// there, the list exported and never over the file on view, and another file clearing the list.
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTest>

#include "EmbeddedPanel.h"
#include "StructurePanel.h"
#include "UiFixture.h"
#include "ValuesPanel.h"

namespace zpeek::test {
namespace {

std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string png() {
    const auto crc = [](const std::string& s) {
        return be32(static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size()))));
    };
    const std::string ihdr = "IHDR" + be32(3) + be32(2) + std::string("\x08\x02\x00\x00\x00", 5);
    return "\x89PNG\r\n\x1a\n" + be32(13) + ihdr + crc(ihdr) + be32(0) + "IEND" + crc("IEND");
}

class Embedded : public AppTest {
protected:
    Embedded() {
        // The built-in formats sit beside the program, which a test is not: the user's folder gets them.
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/ZPEEK/formats";
        QDir().mkpath(folder);
        QFile::copy(QString(ZPEEK_BIN_DIR "/formats/png.ksy"), folder + "/png.ksy");
        relaunch();
    }
    EmbeddedPanel* panel() { return app->window().panel<EmbeddedPanel>(); }
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app->embedded().task().running(); }, 60000));
    }
    std::pair<std::int64_t, std::int64_t> selected() {
        const auto r = app->selection().range();
        return r ? std::pair{r->start, r->length} : std::pair<std::int64_t, std::int64_t>{-1, 0};
    }
};

TEST_F(Embedded, TheFindsAreListedPickedAppliedAndExported) {
    const std::string filler(3000, 'U');
    const std::string image = png();
    app->fileCommands().openPath(makeFile("two.bin", filler + image + filler + image + filler));
    EXPECT_FALSE(app->window().typeStatus().isEmpty());
    action("mnuScanEmbedded")->trigger();
    settle();
    ASSERT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->count(), "2 embedded files");
    ASSERT_EQ(panel()->finds().size(), 2u);
    const auto second = static_cast<std::int64_t>(2 * filler.size() + image.size());
    EXPECT_EQ(panel()->finds()[1].find.offset, second);
    EXPECT_EQ(panel()->finds()[1].find.length, static_cast<std::int64_t>(image.size()));
    EXPECT_TRUE(QString::fromStdString(panel()->finds()[1].description).startsWith("PNG image data, 3 x 2"));
    panel()->pick(1);
    EXPECT_EQ(selected(),
              (std::pair<std::int64_t, std::int64_t>{second, static_cast<std::int64_t>(image.size())}));

    // What libmagic makes of the bytes from the selection's start, and in the inspector from its byte.
    action("mnuIdentify")->trigger();
    EXPECT_TRUE(app->window().status().startsWith("From 0x179D: PNG image data, 3 x 2"))
        << app->window().status().toStdString();
    action("mnuInspector")->trigger();
    auto* values = app->window().panel<ValuesPanel>()->findChild<QTableWidget*>("InspectorValues");
    ASSERT_TRUE(values);
    const QList<QTableWidgetItem*> rows = values->findItems("File type", Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(values->item(rows[0]->row(), 1)->text().startsWith("PNG image data, 3 x 2"))
        << values->item(rows[0]->row(), 1)->text().toStdString();

    // Its structure, read from where it starts.
    panel()->onApply();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->structure().parsing(); }, 60000));
    EXPECT_EQ(app->window().panel<StructurePanel>()->message(), "PNG image at 0x179D");

    // Exported as CSV, never over the file on view.
    const std::string out = QFile::encodeName(dir.path()).toStdString() + "/finds.csv";
    app->embedded().exportCsv(out);
    QFile exported(QString::fromStdString(out));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = exported.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "offset,offset_hex,length,format,description");
    EXPECT_TRUE(lines[2].startsWith("6045,0x179D,45,png,\"PNG image data")) << lines[2].toStdString();
    app->embedded().exportCsv(QFile::encodeName(dir.path()).toStdString() + "/two.bin");
    ASSERT_FALSE(modals.seen.empty());
    EXPECT_EQ(modals.seen.back().text, "The list cannot be exported over the file on view.");

    // Another file: its own type, and the list of the last one goes.
    app->fileCommands().openPath(makeFile("a.png", image));
    EXPECT_TRUE(app->window().typeStatus().startsWith("PNG image data, 3 x 2"))
        << app->window().typeStatus().toStdString();
    EXPECT_TRUE(panel()->finds().empty());
    EXPECT_TRUE(panel()->count().isEmpty());
}

}  // namespace
}  // namespace zpeek::test
