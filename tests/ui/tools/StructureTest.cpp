// The Structure panel through the window: the format a file's bytes pick, from the user's own folder;
// a picked field selected as the range; a failed parse; a format applied at an offset; another file
// parsed afresh; export; and the comparison naming the field a difference falls in.
#include <zlib.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeView>

#include "DifferencesPanel.h"
#include "StructureModel.h"
#include "StructurePanel.h"
#include "UiFixture.h"

namespace zpeek::test {
namespace {

class Structure : public AppTest {
protected:
    Structure() {
        // The built-in formats sit beside the program, which a test is not: the user's folder gets them.
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/ZPEEK/formats";
        QDir().mkpath(folder);
        for (const char* name : {"png", "gzip"})
            QFile::copy(QString(ZPEEK_BIN_DIR "/formats/") + name + ".ksy", folder + "/" + name + ".ksy");
        relaunch();
    }

    static std::string png(std::uint32_t width) {
        std::string s = "\x89PNG\r\n\x1a\n";
        auto be = [](std::uint32_t v) {
            return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                               static_cast<char>(v >> 8), static_cast<char>(v)};
        };
        auto chunk = [&](const std::string& type, const std::string& data) {
            const std::string covered = type + data;
            s += be(static_cast<std::uint32_t>(data.size())) + covered +
                 be(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(covered.data()),
                                                     static_cast<uInt>(covered.size()))));
        };
        chunk("IHDR", be(width) + be(2) + std::string("\x08\x02\x00\x00\x00", 5));
        chunk("IEND", "");
        return s;
    }

    StructurePanel* panel() { return app->window().panel<StructurePanel>(); }
    // Waits for the parse, which runs on a thread of its own.
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app->structure().parsing(); }, 60000));
    }
    QTreeView* tree() { return panel()->view(); }
    // The node at the dotted path of names, opening each level on the way.
    QModelIndex at(std::initializer_list<const char*> names) {
        QAbstractItemModel* m = tree()->model();
        QModelIndex i;
        for (const char* name : names) {
            QModelIndex found;
            for (int r = 0; r < m->rowCount(i) && !found.isValid(); ++r)
                if (m->index(r, 0, i).data().toString() == name) found = m->index(r, 0, i);
            EXPECT_TRUE(found.isValid()) << name;
            if (!found.isValid()) return {};
            i = found;
        }
        return i;
    }
    QString value(const QModelIndex& i) { return i.sibling(i.row(), 3).data().toString(); }
    std::pair<std::int64_t, std::int64_t> selected() {
        const auto r = app->selection().range();
        return r ? std::pair{r->start, r->length} : std::pair<std::int64_t, std::int64_t>{-1, 0};
    }
};

TEST_F(Structure, TheTreeOfTheFileOnViewPicksFieldsAsTheRange) {
    app->fileCommands().openPath(makeFile("a.png", png(3)));
    action("mnuStructure")->trigger();
    settle();
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->message(), "PNG image at 0x0");
    const QModelIndex width = at({"chunks", "[0]", "content", "data", "width"});
    EXPECT_EQ(value(width), "3");
    EXPECT_EQ(width.sibling(width.row(), 1).data().toString(), "0x10");
    EXPECT_EQ(width.sibling(width.row(), 2).data().toString(), "4");
    EXPECT_EQ(value(at({"chunks", "[0]", "content", "data", "color_type"})), "color_type::truecolor (2)");
    EXPECT_EQ(value(at({"chunks", "[0]", "crc_ok"})), "true");
    EXPECT_FALSE(at({"chunks", "[0]", "length"}).data(Qt::ToolTipRole).toString().isEmpty());
    tree()->setCurrentIndex(width);
    EXPECT_EQ(selected(), (std::pair<std::int64_t, std::int64_t>{16, 4}));
    // A byte selected in the rows picks the innermost field there, and keeps the user's selection.
    app->selection().selectSpan(26, 2);
    const QModelIndex compression = at({"chunks", "[0]", "content", "data", "compression_method"});
    EXPECT_EQ(tree()->currentIndex(), compression);
    EXPECT_EQ(selected(), (std::pair<std::int64_t, std::int64_t>{26, 2}));
    // Every other field of the page is tinted in the rows: chunks[0].length, .type's neighbour width, ...
    const auto spans = app->window().fieldMarks(2);
    ASSERT_GE(spans.size(), 2u);
    EXPECT_EQ(spans[0], (std::pair<int, int>{8, 4}));
    EXPECT_EQ(spans[1], (std::pair<int, int>{16, 4}));
    // The status bar names the field under the pointer.
    app->window().onPointer(17);
    EXPECT_TRUE(app->window().status().endsWith("  in chunks[0].content.data.width"))
        << app->window().status().toStdString();
    // Picking a struct selects all of it.
    tree()->setCurrentIndex(at({"chunks", "[0]", "content"}));
    EXPECT_EQ(selected(), (std::pair<std::int64_t, std::int64_t>{12, 17}));

    // A format that does not fit: what was read, and where and why it stopped.
    panel()->setFormat("gzip");
    panel()->onFormatChosen();
    settle();
    EXPECT_TRUE(panel()->message().contains("the parse failed at magic (offset 0x0)"))
        << panel()->message().toStdString();
    EXPECT_EQ(value(at({"magic"})), "[0x89, 0x50]");

    // Applied at an offset, as to a file inside another one.
    panel()->setFormat({});
    app->fileCommands().openPath(makeFile("inside.bin", std::string(100, 'x') + png(7)));
    settle();
    EXPECT_EQ(panel()->message(), "No format applies itself here: pick one above, or open a .ksy file.");
    app->structure().askOffset = [] { return std::optional<std::int64_t>(100); };
    panel()->onApplyAt();
    settle();
    EXPECT_EQ(panel()->message(), "PNG image at 0x64");
    EXPECT_EQ(value(at({"chunks", "[0]", "content", "data", "width"})), "7");
    EXPECT_EQ(at({"signature"}).sibling(at({"signature"}).row(), 1).data().toString(), "0x64");

    // Exported as JSON lines, never over the file on view.
    const std::string out = QFile::encodeName(dir.path()).toStdString() + "/tree.jsonl";
    app->structure().exportJson(out);
    QFile exported(QString::fromStdString(out));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        exported.readAll().contains("{\"path\": \"chunks[0].content.data.width\", \"offset\": 116, \"size\": "
                                    "4, \"kind\": \"int\", \"value\": 7}"));
    const std::string viewed = QFile::encodeName(dir.path()).toStdString() + "/inside.bin";
    app->structure().exportJson(viewed);
    ASSERT_FALSE(modals.seen.empty());
    EXPECT_EQ(modals.seen.back().text, "The structure cannot be exported over the file on view.");
    // A closed panel leaves no tint and names no field.
    EXPECT_FALSE(app->window().fieldMarks(4).empty());
    panel()->close();
    QApplication::processEvents();
    EXPECT_TRUE(app->window().fieldMarks(4).empty());
    EXPECT_FALSE(app->structure().fieldAt(120));
}

TEST_F(Structure, DifferencesAreNamedByTheFieldTheyFallIn) {
    app->fileCommands().openPath(makeFile("a.png", png(3)));
    action("mnuStructure")->trigger();
    settle();
    dialog->files.push_back(makeFile("b.png", png(4)));
    action("mnuCompareWith")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->compare().running(); }, 60000));
    DifferencesPanel* list = app->window().panel<DifferencesPanel>();
    action("mnuDifferences")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->compare().running(); }, 60000));
    EXPECT_TRUE(list->line(0).contains("in chunks[0].content.data.width")) << list->line(0).toStdString();
    EXPECT_TRUE(list->line(1).contains("in chunks[0].crc")) << list->line(1).toStdString();
    action("mnuNextDifference")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->compare().running(); }, 60000));
    EXPECT_TRUE(app->window().status().contains("in chunks[0].content.data.width"))
        << app->window().status().toStdString();
}

// A long array shows its elements a thousand at a time, in groups (within groups past a million), so that
// the view lays out no more rows than that; a byte picked in the rows opens the groups down to its element.
TEST_F(Structure, LongArraysShowTheirElementsInGroupsOfAThousand) {
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/ZPEEK/formats";
    QFile ksy(folder + "/ones.ksy");
    ASSERT_TRUE(ksy.open(QIODevice::WriteOnly));
    ksy.write(
        "meta:\n  id: ones\n  title: Ones\n  -zpeek-magic: {at: 0, contents: [0x4f, 0x4e, 0x45, 0x53]}\n"
        "seq:\n  - {id: magic, contents: ONES}\n  - {id: a, type: u1, repeat: eos}\n");
    ksy.close();
    std::string bytes = "ONES";
    for (int i = 0; i < 1500000; ++i) bytes += static_cast<char>(i % 251);
    app->fileCommands().openPath(makeFile("ones.bin", bytes));
    action("mnuStructure")->trigger();
    settle();
    QAbstractItemModel* m = tree()->model();
    const QModelIndex a = at({"a"});
    EXPECT_EQ(value(a), "[1500000]");
    ASSERT_EQ(m->rowCount(a), 2);
    EXPECT_EQ(m->index(1, 0, a).data().toString(), "[1000000 … 1499999]");
    const QModelIndex group = at({"a", "[1000000 … 1499999]"});
    EXPECT_EQ(m->rowCount(group), 500);
    EXPECT_EQ(group.sibling(group.row(), 1).data().toString(), "0xF4244");
    EXPECT_EQ(group.sibling(group.row(), 2).data().toString(), "500000");
    const QModelIndex element = at({"a", "[1000000 … 1499999]", "[1234000 … 1234999]", "[1234567]"});
    EXPECT_EQ(value(element), QString::number(1234567 % 251));
    EXPECT_EQ(element.sibling(element.row(), 1).data().toString(), "0x12D68B");
    tree()->setCurrentIndex(element);
    EXPECT_EQ(selected(), (std::pair<std::int64_t, std::int64_t>{4 + 1234567, 1}));
    app->selection().selectSpan(4 + 2345, 1);
    EXPECT_EQ(tree()->currentIndex(), at({"a", "[0 … 999999]", "[2000 … 2999]", "[2345]"}));
    EXPECT_EQ(m->rowCount(at({"a", "[0 … 999999]"})), 1000);
}

}  // namespace
}  // namespace zpeek::test
