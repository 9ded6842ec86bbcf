#pragma once
// Where the dispatcher posts its progress: the dialog implements it and carries each post over to its own
// thread as a queued event, so the call returns at once on the parse thread.
inline constexpr unsigned WM_HISTDATA_PROGRESS = 0x464;

class IHistDataProgressSink {
public:
    // message: the number the dialog gave (WM_HISTDATA_PROGRESS); wParam: fraction x 10000; lParam: state.
    virtual void PostHistDataMessage(unsigned message, unsigned wParam, long lParam) = 0;

protected:
    ~IHistDataProgressSink() = default;
};
