/*
 * Stands in for the viewer's window by keeping texts, fonts, colours, highlights and two scroll
 * bars in plain members that a test can read or preset. Setters overwrite the last value, except
 * that highlights pile up in call order. A bar whose value changes calls onChange, which is how
 * control gets back to the viewer, so a test must set that callback if it wants the viewer to
 * follow the bars.
 */
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ViewSurface.h"

namespace zpeek::test {

// A window without a window: remembers what the viewer wrote and raises Change like a real bar.
class FakeSurface : public ViewSurface {
public:
    struct BarState {
        int min = 0, max = 32767, value = 0;
    };
    struct Highlight {
        int line, start, length;
        friend bool operator==(const Highlight&, const Highlight&) = default;
    };

    std::map<Element, std::string> texts;
    std::map<Element, std::string> fontNames;
    std::map<Element, double> fontSizes;
    std::map<Element, Rgb> fore, back;
    BarState blobs, bytes;
    std::string windowCaption = "Zpeek V2007";
    Pointer pointer = Pointer::Default;
    int focusedRow = 0;
    std::vector<Highlight> highlights;
    std::function<void(Bar)> onChange;
    // Counts each setText call, even one that writes the same text again, so needless redraws can
    // be measured.
    int textWrites = 0;

    void setText(Element e, std::string_view t) override {
        texts[e] = std::string(t);
        ++textWrites;
    }
    std::string text(Element e) const override {
        auto it = texts.find(e);
        // An element never written reads as empty, and the lookup adds no entry to texts.
        return it == texts.end() ? std::string() : it->second;
    }
    void focusRow(int line) override { focusedRow = line; }
    void selectRow(int line, int start, int length) override { highlights.push_back({line, start, length}); }
    void setFontName(Element e, const std::string& name) override { fontNames[e] = name; }
    void setFontSize(Element e, double points) override { fontSizes[e] = points; }
    void setForeColor(Element e, Rgb c) override { fore[e] = c; }
    void setBackColor(Element e, Rgb c) override { back[e] = c; }
    Rgb foreColor(Element e) const override { return fore.count(e) ? fore.at(e) : Rgb{}; }
    Rgb backColor(Element e) const override { return back.count(e) ? back.at(e) : Rgb{}; }

    BarState& bar(Bar b) { return b == Bar::Blobs ? blobs : bytes; }
    const BarState& bar(Bar b) const { return b == Bar::Blobs ? blobs : bytes; }
    int barMin(Bar b) const override { return bar(b).min; }
    int barMax(Bar b) const override { return bar(b).max; }
    void setBarMax(Bar b, int max) override {
        bar(b).max = max;
        // Lowering the maximum below the value pulls the value down through setBarValue, so Change
        // is raised. With the value at 500, a maximum of 300 gives 300 and one Change; a maximum
        // of 600 leaves the value alone and raises none.
        if (bar(b).value > max) setBarValue(b, max);
    }
    int barValue(Bar b) const override { return bar(b).value; }
    void setBarValue(Bar b, int value) override {
        // Setting the value it already has raises no Change, which also stops a handler that
        // writes the same value back from recursing.
        if (bar(b).value == value) return;
        // Stored before the callback runs, because the handler may read the bar. The value is not
        // checked against min or max.
        bar(b).value = value;
        if (onChange) onChange(b);
    }
    std::string caption() const override { return windowCaption; }
    void setCaption(const std::string& t) override { windowCaption = t; }
    void setPointer(Pointer p) override { pointer = p; }

    // The 24 row boxes as one text each, for comparing two surfaces.
    std::vector<std::string> rows() const {
        std::vector<std::string> r;
        for (int n = 1; n <= 24; ++n) r.push_back(text(hexLine(n)));
        return r;
    }
};

}  // namespace zpeek::test
