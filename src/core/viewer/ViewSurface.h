#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zpeek {

// The display elements the viewer writes to. Rows are hexLine1..hexLine24 (numbers 1..24);
// the other elements follow them.
enum class Element : int {
    HexHeader = 25,
    hexFooter,
    ByteOffset,
    LOFile,
    Locate,
};

// Element number of row box hexLine<n>, n in 1..24.
constexpr Element hexLine(int n) {
    return static_cast<Element>(n);
}
constexpr bool isRow(Element e) {
    return static_cast<int>(e) >= 1 && static_cast<int>(e) <= 24;
}

enum class Bar { Blobs, Bytes };
enum class Pointer { Default, Hourglass };

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// What the viewer can do with the window. Texts are 8-bit, one character per byte.
// Setting a bar's value to a new value raises that bar's Change notification before returning.
class ViewSurface {
public:
    virtual ~ViewSurface() = default;

    virtual void setText(Element e, std::string_view text) = 0;
    virtual std::string text(Element e) const = 0;
    virtual void focusRow(int line) = 0;
    virtual void selectRow(int line, int start, int length) = 0;
    virtual void setFontName(Element e, const std::string& name) = 0;
    virtual void setFontSize(Element e, double points) = 0;
    virtual void setForeColor(Element e, Rgb c) = 0;
    virtual void setBackColor(Element e, Rgb c) = 0;
    virtual Rgb foreColor(Element e) const = 0;
    virtual Rgb backColor(Element e) const = 0;

    virtual int barMin(Bar b) const = 0;
    virtual int barMax(Bar b) const = 0;
    virtual void setBarMax(Bar b, int max) = 0;
    virtual int barValue(Bar b) const = 0;
    virtual void setBarValue(Bar b, int value) = 0;

    virtual std::string caption() const = 0;
    virtual void setCaption(const std::string& text) = 0;
    virtual void setPointer(Pointer p) = 0;
};

}  // namespace zpeek
