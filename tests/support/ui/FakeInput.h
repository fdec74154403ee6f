#pragma once

// Pointer and key events made by the X server itself (the XTEST extension), for roads that Qt's
// synthetic events cannot drive: a drag out of a window runs in the platform's own loop, which
// follows the real pointer and its buttons only. libXtst and libX11 are loaded when first used,
// so that a test that needs none builds without their headers; a connection of its own to the
// test's display carries the events, in the order sent.

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <dlfcn.h>

class FakeInput
{
public:
    FakeInput()
    {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        m_xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!m_x11 || !m_xtst) {
            m_error = QStringLiteral("cannot load libX11/libXtst: %1").arg(QString::fromLocal8Bit(dlerror()));
            return;
        }
        load(m_x11, "XOpenDisplay", m_openDisplay);
        load(m_x11, "XCloseDisplay", m_closeDisplay);
        load(m_x11, "XFlush", m_flush);
        load(m_x11, "XKeysymToKeycode", m_keysymToKeycode);
        load(m_x11, "XInternAtom", m_internAtom);
        load(m_x11, "XSendEvent", m_sendEvent);
        load(m_xtst, "XTestFakeMotionEvent", m_motion);
        load(m_xtst, "XTestFakeButtonEvent", m_button);
        load(m_xtst, "XTestFakeKeyEvent", m_key);
        if (!m_error.isEmpty())
            return;
        m_display = m_openDisplay(nullptr);
        if (!m_display)
            m_error = QStringLiteral("cannot open the display %1").arg(qEnvironmentVariable("DISPLAY"));
    }
    ~FakeInput()
    {
        // The libraries stay loaded: their extension records live in globals of theirs, which an
        // unloaded library would leave behind as leaks.
        if (m_display)
            m_closeDisplay(m_display);
    }
    FakeInput(const FakeInput &) = delete;
    FakeInput &operator=(const FakeInput &) = delete;

    bool isValid() const { return m_display != nullptr; }
    QString error() const { return m_error; }

    // The pointer to a point of the screen (global coordinates).
    void moveTo(const QPoint &global)
    {
        if (isValid()) {
            m_motion(m_display, -1, global.x(), global.y(), 0);
            m_flush(m_display);
        }
    }
    // Button 1 is the left one.
    void button(unsigned int number, bool press)
    {
        if (isValid()) {
            m_button(m_display, number, press ? 1 : 0, 0);
            m_flush(m_display);
        }
    }
    // A key by its X keysym (0xffe9 Alt_L, 0xffe3 Control_L).
    void key(unsigned long keysym, bool press)
    {
        if (!isValid())
            return;
        const unsigned char code = m_keysymToKeycode(m_display, keysym);
        if (code != 0) {
            m_key(m_display, code, press ? 1 : 0, 0);
            m_flush(m_display);
        }
    }

    // What a window manager sends when the user closes a window (its title bar's close button):
    // the WM_DELETE_WINDOW message of the window's WM_PROTOCOLS. The window is an X window id.
    void askToClose(unsigned long window)
    {
        if (!isValid())
            return;
        // XClientMessageEvent, inside XEvent's 24 longs.
        struct
        {
            int type;
            unsigned long serial;
            int sendEvent;
            Display *display;
            unsigned long window;
            unsigned long messageType;
            int format;
            long data[5];
            long pad[24];
        } message = {};
        message.type = 33; // ClientMessage
        message.display = m_display;
        message.window = window;
        message.messageType = m_internAtom(m_display, "WM_PROTOCOLS", 0);
        message.format = 32;
        message.data[0] = long(m_internAtom(m_display, "WM_DELETE_WINDOW", 0));
        message.data[1] = 0; // CurrentTime
        m_sendEvent(m_display, window, 0, 0, &message);
        m_flush(m_display);
    }

    static constexpr unsigned long AltKey = 0xffe9;
    static constexpr unsigned long ControlKey = 0xffe3;
    static constexpr unsigned long EscapeKey = 0xff1b;

private:
    struct Display;
    template<typename Function>
    void load(void *library, const char *name, Function &function)
    {
        function = reinterpret_cast<Function>(dlsym(library, name));
        if (!function)
            m_error = QStringLiteral("no %1 in libX11/libXtst").arg(QLatin1String(name));
    }

    void *m_x11 = nullptr;
    void *m_xtst = nullptr;
    Display *m_display = nullptr;
    QString m_error;
    Display *(*m_openDisplay)(const char *) = nullptr;
    int (*m_closeDisplay)(Display *) = nullptr;
    int (*m_flush)(Display *) = nullptr;
    unsigned char (*m_keysymToKeycode)(Display *, unsigned long) = nullptr;
    unsigned long (*m_internAtom)(Display *, const char *, int) = nullptr;
    int (*m_sendEvent)(Display *, unsigned long, int, long, void *) = nullptr;
    int (*m_motion)(Display *, int, int, int, unsigned long) = nullptr;
    int (*m_button)(Display *, unsigned int, int, unsigned long) = nullptr;
    int (*m_key)(Display *, unsigned int, int, unsigned long) = nullptr;
};
