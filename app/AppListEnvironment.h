#pragma once

// AppListEnvironment: the list environment of the running program, read from and written to the
// application object. A list made without an environment of its own gets one of these while an
// application object exists.

#include "panes/ListEnvironment.h"

class CKorvaApp;

class AppListEnvironment : public ListEnvironment {
public:
    explicit AppListEnvironment(CKorvaApp& app)
        : app_(app)
    {
    }

    ListColours Colours() const override;
    platform::Bitmap* PictureStrip() const override;
    int DialogOpen() const override;
    void SetDragSource(DragSourceKind kind) override;
    DragSourceKind DragSource() const override;

private:
    CKorvaApp& app_;
};
