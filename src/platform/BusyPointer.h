#pragma once

// The busy (hourglass) mouse pointer. Calls nest: each setBusy(true) is undone by
// one setBusy(false), so an inner operation cannot clear an outer one's pointer.
class BusyPointer {
public:
    virtual ~BusyPointer() = default;
    virtual void setBusy(bool busy) = 0;
};

// Pointer override of the GUI application; does nothing without one.
class QtBusyPointer : public BusyPointer {
public:
    void setBusy(bool busy) override;

private:
    int m_depth = 0;
};

// Shows the busy pointer for the lifetime of the guard.
class BusyGuard {
public:
    explicit BusyGuard(BusyPointer &pointer)
        : m_pointer(pointer)
    {
        m_pointer.setBusy(true);
    }
    ~BusyGuard() { m_pointer.setBusy(false); }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    BusyPointer &m_pointer;
};
