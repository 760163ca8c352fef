// The image window: a picture file checked and taken into the window.
#include "platform/basekit/CTvxImageWnd.h"

#include "platform/host/db/RasterImage.h"

bool CTvxImageWnd::LoadImage(const CString& path)
{
    host::db::RasterImageDef picture;
    if (path.IsEmpty() || !picture.load(path.str())) {
        Clear();
        return false;
    }
    state().imageFile = path;
    m_width = static_cast<int>(picture.size().x);
    m_height = static_cast<int>(picture.size().y);
    return true;
}

void CTvxImageWnd::Clear()
{
    state().imageFile = CString();
    m_width = 0;
    m_height = 0;
}
