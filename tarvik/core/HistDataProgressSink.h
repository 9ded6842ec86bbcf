#pragma once
// Where the dispatcher posts its progress: the dialog implements it and carries each post over to its own
// thread as a queued event, so the call returns at once on the parse thread.
inline constexpr unsigned WM_HISTDATA_PROGRESS = 0x464;
// wParam of a progress post is the fraction done times this, so a finished step posts exactly this.
inline constexpr unsigned kHistDataProgressEnd = 10000;

// wParam for a fraction of 0 to 1: scaled in single precision and truncated.
inline unsigned HistDataProgressParam(float fraction) {
    return static_cast<unsigned>(fraction * static_cast<float>(kHistDataProgressEnd));
}

class IHistDataProgressSink {
public:
    // message: the number the dialog gave (WM_HISTDATA_PROGRESS); wParam: fraction x kHistDataProgressEnd;
    // lParam: state.
    virtual void PostHistDataMessage(unsigned message, unsigned wParam, long lParam) = 0;

protected:
    ~IHistDataProgressSink() = default;
};
