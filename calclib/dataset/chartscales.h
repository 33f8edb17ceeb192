#pragma once
// The scale texts that new chart settings start with.

// scale_x of a new chart configuration, metres per centimetre.
inline constexpr wchar_t DEFAULT_SCALE_X[] = L"100";
// scale_y of new axes settings.
inline constexpr wchar_t DEFAULT_SCALE_Y[] = L"1";
// avail_scale_y of new axes settings.
inline constexpr wchar_t DEFAULT_AVAIL_SCALE_Y[] = L"0.1/100/0.1";
// Scale values separated by ";". Nothing reads it.
inline constexpr wchar_t SCALE_VALUES[] =
    L"1;2;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;30;35;40;45;50;55;60;65;70;75;80;85;"
    L"90;95;100;110;120;130;140;150;160;170;180;190;200;300;400;500;600;700;800;900;1000;1500;2000;2500;"
    L"3000;3500;4000;4500;5000;6000;7000;8000;9000;10000";
