/*
 * Gathers time per section during a frame, then moves it into a ring of recent frames and running
 * totals when the frame ends. Readers see finished frames only.
 */
#include "platform/core/FrameProfile.h"

namespace rescate {

FrameProfile::FrameProfile() : history_(kHistory) { names_.reserve(kMaxSections); }

int FrameProfile::Section(std::string_view name) {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    // Past the cap the rest share the last one rather than being lost.
    if (names_.size() == kMaxSections) return kMaxSections - 1;
    names_.emplace_back(name.size() ? name : std::string_view("Other"));
    return static_cast<int>(names_.size() - 1);
}

void FrameProfile::EndFrame() {
    auto& row = history_[static_cast<size_t>(head_)];
    for (size_t i = 0; i < kMaxSections; ++i) {
        const double ms = std::chrono::duration<double, std::milli>(current_[i]).count();
        row[i] = static_cast<float>(ms);
        totalMs_[i] += ms;
        // Cleared so the next frame starts from zero.
        current_[i] = Clock::duration::zero();
    }
    head_ = (head_ + 1) % kHistory;
    ++frames_;
}

float FrameProfile::Ms(int section, int back) const {
    // Frames not yet recorded read as 0.
    if (section < 0 || section >= kMaxSections || back < 0 || back >= kHistory || back >= frames_) return 0;
    // With head_ at 0 and back 0, -1 wraps to 119.
    const int at = ((head_ - 1 - back) % kHistory + kHistory) % kHistory;
    return history_[static_cast<size_t>(at)][static_cast<size_t>(section)];
}

double FrameProfile::MeanMs(int section) const {
    if (section < 0 || section >= kMaxSections || frames_ == 0) return 0;
    // Divides by all frames, including those before the section was first used.
    return totalMs_[static_cast<size_t>(section)] / frames_;
}

}  // namespace rescate
