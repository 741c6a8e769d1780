/*
 * Lets a zPeek run with no window: the surface and the services accept its calls and mostly drop
 * them. A benchmark puts the search text in locate, drives the viewer, then reads loFile and
 * byteOffset, which setText fills with the latest text. Scroll bar values and maxima are kept too,
 * so the viewer reads back what it set.
 */
#pragma once

#include <string>

#include "zPeek.h"

namespace zpeek::bench {

// A surface that keeps only what a benchmark looks at, so the figures measure the viewer alone.
class NullSurface : public ViewSurface {
public:
    std::string locate, loFile, byteOffset;
    // Indexed by the Bar cast to int with no bounds check, so a Bar above 1 would run past both
    // arrays.
    int values[2] = {0, 0};
    int maxes[2] = {32767, 32767};

    void setText(Element e, std::string_view t) override {
        if (e == Element::LOFile) loFile = t;
        if (e == Element::ByteOffset) byteOffset = t;
    }
    std::string text(Element e) const override { return e == Element::Locate ? locate : std::string(); }
    void focusRow(int) override {}
    void selectRow(int, int, int) override {}
    void setFontName(Element, const std::string&) override {}
    void setFontSize(Element, double) override {}
    void setForeColor(Element, Rgb) override {}
    void setBackColor(Element, Rgb) override {}
    Rgb foreColor(Element) const override { return {}; }
    Rgb backColor(Element) const override { return {}; }
    int barMin(Bar) const override { return 0; }
    int barMax(Bar b) const override { return maxes[static_cast<int>(b)]; }
    void setBarMax(Bar b, int m) override { maxes[static_cast<int>(b)] = m; }
    int barValue(Bar b) const override { return values[static_cast<int>(b)]; }
    void setBarValue(Bar b, int v) override { values[static_cast<int>(b)] = v; }
    std::string caption() const override { return {}; }
    void setCaption(const std::string&) override {}
    void setPointer(Pointer) override {}
};

struct NullServices : MessageBox, EventPump, OpenRecorder {
    // Counts messages instead of waiting for an answer; a benchmark can test it to notice a failed
    // open.
    int messages = 0;
    void show(const std::string&, MessageIcon, const std::string&) override { ++messages; }
    void processEvents() override {}
    void recordOpened(const std::string&) override {}
};

}  // namespace zpeek::bench
