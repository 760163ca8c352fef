// CTvxImageWnd: an image window of the base library, showing one BMP or PNG picture (a
// manufacturer's logo) stretched into its frame.
#pragma once

#include "platform/mfc/CWnd.h"

class CTvxImageWnd : public CWnd {
public:
    CTvxImageWnd() = default;

    // Shows the picture of the file; false, and the window emptied, when the file cannot be
    // read or is no BMP or PNG picture.
    bool LoadImage(const CString& path);
    void Clear();
    // The file shown; empty when the window is empty.
    CString imageFile() const { return state().imageFile; }
    // The picture's size in pixels; 0 × 0 when the window is empty.
    int imageWidth() const { return m_width; }
    int imageHeight() const { return m_height; }

    void SetStretch(bool stretch) { m_stretch = stretch; }
    void SetFrameColour(unsigned long colour) { m_frameColour = colour; }

private:
    int m_width = 0;
    int m_height = 0;
    bool m_stretch = true;
    unsigned long m_frameColour = 0;
};
