#include "calclib/dataset/markertypes.h"

const std::map<std::int32_t, std::wstring> MARKER_TYPE_SHORT_NAMES = {
    {0, L""},      // no marker type
    {1, L"Км"},    // kilometre post
    {2, L"НК"},    // start of a curve
    {3, L"КК"},    // end of a curve
    {4, L"Стр"},   // switch
    {5, L"RFID"},  // RFID tag
    {6, L"ГНСС"},  // latitude
    {7, L"ГНСС"},  // longitude
    {8, L"ГНСС"},  // GNSS
};
