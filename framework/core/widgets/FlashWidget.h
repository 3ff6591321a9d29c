#pragma once
// The widget that hosts a Flash movie: it would play one movie file in a
// windowless, transparent control, forward the mouse to it, pause while the
// application lacks the focus and report the end of the movie and the
// movie's script commands to a listener.
//
// No Flash player exists on this platform, so no control is made: loading a
// movie fails as on a machine without the control (the log says "Flash not
// available"), and the first update that finds the widget unpaused reports
// the movie as ended, once, so screens that wait for it go on.

#include <string>

#include "framework/core/types/Color.h"
#include "framework/core/types/IntRect.h"
#include "framework/core/widgets/Widget.h"

namespace Kiln {

class Image;

class FlashListener {
public:
    virtual void OnFlashAnimEnded(int id) = 0;
    virtual void OnFlashCommand(int id, const std::string& command, const std::string& args) = 0;

protected:
    ~FlashListener() = default;
};

class FlashWidget : public Widget {
public:
    enum State {
        STATE_STOPPED = 0, // stopped or paused
        STATE_PLAYING = 1,
        STATE_FINISHED = 2,
    };

    FlashWidget(int id, FlashListener* listener);

    void Update() override;
    void OnSysColorsChanged() override;
    void Resize(int x, int y, int width, int height) override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnMouseDown(int x, int y, int button, int clickCount) override;
    void OnMouseUp(int x, int y, int button, int clickCount) override;
    void OnMouseDrag(int x, int y) override;

    // Virtual operations added, in their fixed order.
    // The background colour and the optional picture.
    virtual void DrawContent(Graphics* g);

    // Fails here: there is no control to play the movie.
    bool LoadMovie(const std::string& path);
    // Pausing nests; a finished movie stays finished.
    void Pause();
    void Unpause();

    int state = STATE_STOPPED;
    int id;
    FlashListener* listener;
    int pauseCount = 0;
    // The widget paused itself because the application lost the focus.
    bool pausedForFocus;
    IntRect dirtyRect;
    bool dirtyPending = true;
    bool usingControlCursor = false;
    bool autoPause = true;
    Image* image = nullptr;
    IntRect imageSrcRect; // empty: the whole image
    Color backgroundColor{0, 0, 0, 0};

private:
    bool AppHasFocus() const;
};

} // namespace Kiln
