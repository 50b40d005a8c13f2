/*
 * Draws a run onto an in-memory cairo image and saves it as a PNG. writePlot first scans the
 * samples for their ranges, because the scales have to be fixed before anything is placed. A Chart
 * then holds those scales, maps minutes, stages and DPS to pixels, and draws axes, curves and
 * milestone markers through the one cairo context it borrows. Colour, dash and line width are
 * state of that context, so each drawing step sets what it needs. At the end the cairo objects are
 * released before the library caches.
 */
#include "tools/balancesim/Plot.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace balancesim {

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 700;
constexpr double kLeft = 80, kRight = 90, kTop = 60, kBottom = 70;
constexpr double kStageColour[3] = {0.16, 0.38, 0.74};
constexpr double kDpsColour[3] = {0.90, 0.45, 0.10};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// A round step for about `ticks` divisions of [0, top].
double niceStep(double top, int ticks) {
    // The raw step is rounded up to 1, 2 or 5 times a power of ten: top 230 with 8 ticks gives
    // 28.75, power 10, and so 50. top must be above zero for the logarithm.
    const double raw = top / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) return m * power;
    // Reached when the raw step is more than five powers: 7.5 becomes 10.
    return 10 * power;
}

class Chart {
public:
    // The divisors must not be zero: minutes and stageTop have to be positive, and dpsHigh has to
    // lie above a positive dpsLow.
    Chart(cairo_t* cr, double minutes, double stageTop, double dpsLow, double dpsHigh)
        : cr_(cr),
          minutes_(minutes),
          stageTop_(stageTop),
          logLow_(std::log10(dpsLow)),
          logHigh_(std::log10(dpsHigh)) {}

    double x(double minute) const { return kLeft + minute / minutes_ * (kWidth - kLeft - kRight); }
    // Pixel rows grow downwards, so values are subtracted from the bottom edge: stage 0 lands on
    // row 630 and stageTop on row 60.
    double yStage(double stage) const { return kHeight - kBottom - stage / stageTop_ * plotHeight(); }
    // Values below the axis, zero included, are lifted to its lower end, as zero has no logarithm.
    // On an axis from 10 to 1000, a DPS of 100 is at 0.5, which is row 345.
    double yDps(double dps) const {
        const double at =
            (std::log10(std::max(dps, std::pow(10.0, logLow_))) - logLow_) / (logHigh_ - logLow_);
        return kHeight - kBottom - at * plotHeight();
    }

    // alignX is the share of the text's width that lies left of px: 0 starts the text there, 0.5
    // centres it, 1 ends it there. py is the baseline, and the colour is whatever the caller set
    // last.
    void text(const char* s, double px, double py, double alignX, double size = 13) const {
        cairo_set_font_size(cr_, size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, s, &extents);
        cairo_move_to(cr_, px - extents.width * alignX, py);
        cairo_show_text(cr_, s);
    }

    void axes(double stageStep) const {
        cairo_set_line_width(cr_, 1);
        char label[64];
        // Stage grid and left ticks.
        for (double stage = 0; stage <= stageTop_ + 1e-9; stage += stageStep) {
            cairo_set_source_rgb(cr_, 0.88, 0.88, 0.88);
            cairo_move_to(cr_, kLeft, yStage(stage));
            cairo_line_to(cr_, kWidth - kRight, yStage(stage));
            cairo_stroke(cr_);
            cairo_set_source_rgb(cr_, kStageColour[0], kStageColour[1], kStageColour[2]);
            std::snprintf(label, sizeof label, "%.0f", stage);
            text(label, kLeft - 8, yStage(stage) + 4, 1);
        }
        // Right ticks, one a power of ten.
        cairo_set_source_rgb(cr_, kDpsColour[0], kDpsColour[1], kDpsColour[2]);
        // Starts at the first whole power inside the axis. The small slack keeps the top tick when
        // rounding leaves the limit a hair too low.
        for (double p = std::ceil(logLow_); p <= logHigh_ + 1e-9; ++p) {
            std::snprintf(label, sizeof label, "%.0f", std::pow(10.0, p));
            text(label, kWidth - kRight + 8, yDps(std::pow(10.0, p)) + 4, 0);
        }
        // Minute ticks.
        cairo_set_source_rgb(cr_, 0.2, 0.2, 0.2);
        // A run of 60 minutes gets a step of 5.
        const double minuteStep = niceStep(minutes_, 12);
        for (double m = 0; m <= minutes_ + 1e-9; m += minuteStep) {
            std::snprintf(label, sizeof label, "%.0f", m);
            text(label, x(m), kHeight - kBottom + 18, 0.5);
        }
        text("simulated minutes", (kLeft + kWidth - kRight) / 2, kHeight - 22, 0.5, 14);
        cairo_rectangle(cr_, kLeft, kTop, kWidth - kLeft - kRight, plotHeight());
        cairo_stroke(cr_);
    }

    // value turns a sample into a pixel row, so the stage and DPS curves share this path although
    // their scales differ. The whole curve is one path, stroked once at the end.
    template <typename Value>
    void line(const std::vector<Sample>& samples, const double (&colour)[3], Value value) const {
        cairo_set_source_rgb(cr_, colour[0], colour[1], colour[2]);
        cairo_set_line_width(cr_, 2.5);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double px = x(samples[i].minute), py = value(samples[i]);
            if (i == 0) {
                cairo_move_to(cr_, px, py);
            } else {
                cairo_line_to(cr_, px, py);
            }
        }
        cairo_stroke(cr_);
    }

    // Draws the marker line and its label; labels of marks close together are set side by side.
    // Returns where the label went.
    double milestone(const char* name, int second, double previousLabel) const {
        const double px = x(second / 60.0);
        // The label moves right when it would touch the one before, while the marker stays at its
        // true time: with the previous label at 200 and a marker at 190, the label goes to 214,
        // not 194.
        const double labelX = std::max(px + 4, previousLabel + 14);
        const double dash = 4;
        cairo_set_source_rgba(cr_, 0.3, 0.3, 0.3, 0.8);
        cairo_set_line_width(cr_, 1);
        cairo_set_dash(cr_, &dash, 1, 0);
        cairo_move_to(cr_, px, kTop);
        cairo_line_to(cr_, px, kHeight - kBottom);
        cairo_stroke(cr_);
        // The dash would otherwise carry over to later strokes on this context.
        cairo_set_dash(cr_, nullptr, 0, 0);
        // The save and restore confine the shift and the quarter turn, which makes the label read
        // downwards, to this one label.
        cairo_save(cr_);
        cairo_translate(cr_, labelX, kTop + 6);
        cairo_rotate(cr_, M_PI / 2);
        char label[96];
        // Second 754 is shown as 12:34.
        std::snprintf(label, sizeof label, "%s %d:%02d", name, second / 60, second % 60);
        text(label, 0, 0, 0, 12);
        cairo_restore(cr_);
        return labelX;
    }

private:
    static double plotHeight() { return kHeight - kTop - kBottom; }

    cairo_t* cr_;
    double minutes_, stageTop_, logLow_, logHigh_;
};

}  // namespace

bool writePlot(const std::string& path, const std::string& title, const std::vector<Sample>& samples,
               const Milestones& milestones) {
    // A curve needs two points, and samples.back() below needs at least one sample.
    if (samples.size() < 2) return false;
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight), cairo_surface_destroy);
    Context context(cairo_create(surface.get()), cairo_destroy);
    cairo_t* cr = context.get();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    // The maxima start at 1 so the logarithms and divisions below get positive numbers even if the
    // run never dealt damage.
    double stageMax = 1, dpsMin = 1e300, dpsMax = 1;
    for (const Sample& s : samples) {
        stageMax = std::max<double>(stageMax, s.stage());
        dpsMax = std::max(dpsMax, s.totalDps());
        // Zero DPS is left out because the logarithmic axis cannot start there.
        if (s.totalDps() > 0) dpsMin = std::min(dpsMin, s.totalDps());
    }
    // Holds when no sample had any DPS and dpsMin kept its starting value.
    if (dpsMin > dpsMax) dpsMin = 1;
    const double stageStep = niceStep(stageMax, 8);
    // The top is rounded up to a whole step: a highest stage of 230 has step 50 and top 250.
    const double stageTop = std::ceil(stageMax / stageStep) * stageStep;
    // The DPS axis spans whole powers of ten: values from 35 to 4200 give 10 to 10000.
    const double dpsLow = std::pow(10.0, std::floor(std::log10(dpsMin)));
    // At least one power of ten is kept between the ends. With every value at exactly 10, both
    // ends would be 10 and yDps would divide by zero; the axis becomes 10 to 100.
    const double dpsHigh = std::pow(10.0, std::max(std::ceil(std::log10(dpsMax)), std::log10(dpsLow) + 1));
    // The last sample sets the width, so samples must be in time order.
    const Chart chart(cr, std::max(1, samples.back().minute), stageTop, dpsLow, dpsHigh);

    chart.axes(stageStep);
    chart.line(samples, kStageColour, [&](const Sample& s) { return chart.yStage(s.stage()); });
    chart.line(samples, kDpsColour, [&](const Sample& s) { return chart.yDps(s.totalDps()); });
    Milestones::Mark marks[Milestones::kMarkCount];
    milestones.marks(marks);
    // Label placement looks only at the label drawn before, so markers must be drawn from left to
    // right. Unreached marks sort first as -1 and are skipped below.
    std::sort(std::begin(marks), std::end(marks), [](const Milestones::Mark& a, const Milestones::Mark& b) {
        return a.second.value_or(-1) < b.second.value_or(-1);
    });
    // Far enough left that the first label is not pushed.
    double label = -1e9;
    for (const Milestones::Mark& mark : marks)
        if (mark.second) label = chart.milestone(mark.name, *mark.second, label);

    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    chart.text(title.c_str(), kLeft, 34, 0, 18);
    cairo_set_source_rgb(cr, kStageColour[0], kStageColour[1], kStageColour[2]);
    chart.text("stage level (left)", kWidth - kRight - 330, 34, 0, 14);
    cairo_set_source_rgb(cr, kDpsColour[0], kDpsColour[1], kDpsColour[2]);
    chart.text("DPS of the five slots (right, log)", kWidth - kRight - 200, 34, 0, 14);

    cairo_surface_flush(surface.get());
    const bool written = cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
    // The text's font caches (cairo's and fontconfig's) live for the process otherwise; the plot is
    // the run's only text, so they are released here.
    context.reset();
    // cairo's static data may be reset only once no cairo object is alive, and fontconfig is shut
    // down after cairo has let go of its fonts.
    surface.reset();
    cairo_debug_reset_static_data();
    FcFini();
    return written;
}

}  // namespace balancesim
