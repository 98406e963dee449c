// The rows of a line crop that hold its text. The detector's boxes grow a line by an amount
// that does not follow the font size: a 10 px line came out 23 rows high, a 28 px one 32. At
// the recogniser's fixed height a small font in a tall crop gets too few time steps per
// letter, and narrow letters are dropped ("Neary a thid"). Cut to the text's rows and a small
// margin, every line reaches the recogniser at about the same letter height.
#pragma once

#include "ocr_engine/image/rgb_image.h"

namespace vantorel::ocr {

struct RowSpan {
  int first = 0;  // first row of the text
  int last = -1;  // last row; last < first when no text was found
  bool empty() const { return last < first; }
};

// The band of rows with the most horizontal edges (letters are crossed by many; a solid bar or
// the border between two backgrounds by none), one-row gaps bridged, so that a neighbouring
// line's descenders cut into the crop stay out.
RowSpan text_rows(const RgbImage& crop);

// The crop cut to its text rows with a margin of a tenth of their height above and below;
// unchanged when no band of at least four rows is found.
RgbImage tighten_to_text_rows(const RgbImage& crop);

}  // namespace vantorel::ocr
