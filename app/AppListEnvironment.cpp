#include "app/AppListEnvironment.h"

#include "app/CKorvaApp.h"

ListColours AppListEnvironment::Colours() const
{
    ListColours colours;
    colours.background = app_.Colour(ColourRole::Background);
    colours.text = app_.Colour(ColourRole::Text);
    colours.file = app_.Colour(ColourRole::File);
    colours.readOnly = app_.Colour(ColourRole::ReadOnly);
    colours.system = app_.Colour(ColourRole::System);
    colours.hidden = app_.Colour(ColourRole::Hidden);
    colours.folder = app_.Colour(ColourRole::Folder);
    return colours;
}

platform::Bitmap* AppListEnvironment::PictureStrip() const
{
    // The strip is only ever read; selecting it into a memory context for a copy marks it as
    // selected, which is why the context takes it without const.
    return const_cast<platform::Bitmap*>(app_.PictureStrip());
}

int AppListEnvironment::DialogOpen() const
{
    return app_.DialogOpen();
}

void AppListEnvironment::SetDragSource(DragSourceKind kind)
{
    app_.SetDragSource(kind);
}

DragSourceKind AppListEnvironment::DragSource() const
{
    return app_.DragSource();
}
