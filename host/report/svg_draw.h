// The picture's drawing primitives: its page geometry, the one meaning of each
// colour, number and text formatting for SVG, and the layout helpers the
// lanes share (spans of equal values, greedy label rows).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host::svg {

inline constexpr double kWidth = 1200;
inline constexpr double kLeft = 150;    // start of the plot area
inline constexpr double kRight = 1170;  // end of the plot area
// Latin text as before; the Japanese fonts of Windows (Meiryo, Yu Gothic, MS
// PGothic), macOS (Hiragino) and Linux (Noto CJK, IPA, VL, Takao) for the
// characters those lack, as an author's title or folder has them; then any.
inline constexpr const char* kFont =
    "font-family=\"DejaVu Sans, Verdana, Meiryo, Yu Gothic, MS PGothic, Hiragino Sans, "
    "Noto Sans CJK JP, IPAexGothic, IPAPGothic, VL PGothic, TakaoPGothic, sans-serif\"";

// One meaning per colour; the legend names each.
namespace colour {
inline constexpr const char* kLeft = "#2f6fd0";   // the left side: released, its cues
inline constexpr const char* kRight = "#e07b16";  // the right side
inline constexpr const char* kDoors = "#0d9488";  // doors open
inline constexpr const char* kDoorsFill = "#99e2d8";
inline constexpr const char* kClosing = "#7c3aed";  // a closing under way, a re-open held
inline constexpr const char* kClosingFill = "#d9ccfb";
inline constexpr const char* kInterlock = "#db2777";  // traction cut by the interlock
inline constexpr const char* kInterlockFill = "#fbd5e8";
inline constexpr const char* kHostOpen = "#facc15";  // the host reports its doors open
inline constexpr const char* kHostClosed = "#d1d5db";
inline constexpr const char* kMet = "#16a34a";        // an expectation met
inline constexpr const char* kFailed = "#dc2626";     // an expectation not met
inline constexpr const char* kUnchecked = "#c4b5a0";  // on a meaning written nowhere
inline constexpr const char* kPower = "#111827";      // the power the plugin gives
inline constexpr const char* kBrake = "#92400e";      // the brake handle
inline constexpr const char* kLamp = "#475569";       // a lamp lit
inline constexpr const char* kBeacon = "#0e7490";     // a beacon passed
inline constexpr const char* kSpeed = "#334155";
inline constexpr const char* kSpeedFill = "#e2e8f0";
inline constexpr const char* kNeutral = "#6b7280";  // the notch, ignored presses, cues of no side
inline constexpr const char* kText = "#374151";
}  // namespace colour

std::string num(double v);
// "23.0 s", or "16 ms" below a second, where tenths would read as nothing.
std::string duration(std::int32_t ms);
// XML text: printable first, since XML allows no control character at all.
std::string escaped(const std::string& s);
// About the width of a label at 11 px.
double textWidth(const std::string& s, double size = 11);

// One interval of a lane, in frame indices [first, last].
struct Span {
    std::size_t first;
    std::size_t last;
    int value;
};

std::vector<Span> spans(const std::vector<int>& v);

// Greedy rows for labels that would overlap: the row of an item from x0 to x1.
// Crowded labels can take as many rows as there are labels, so the first
// free row is found in a tree of the rows' least ends, in logarithmic time,
// never by a walk over the rows: a lane of n labels costs n log n.
class Rows {
public:
    // The first row free from x0 on (a new one when none is), taken up to x1.
    int place(double x0, double x1);
    // The first of the first `limit` rows free from x0 on, taken up to x1;
    // -1 when none is.
    int within(double x0, double x1, std::size_t limit);
    // Extends a row already taken.
    void extend(int row, double x1);
    std::size_t count() const { return count_; }

private:
    double end(std::size_t row) const { return least_[leaves_ + row]; }
    void set(std::size_t row, double x1);
    std::size_t add();  // a new row, ending at 0

    // A binary tree over `leaves_` leaves, each the end of a row (infinity
    // for rows not yet taken), each node the least end below it.
    std::vector<double> least_;
    std::size_t leaves_ = 0;
    std::size_t count_ = 0;
};

}  // namespace host::svg
