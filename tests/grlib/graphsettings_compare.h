#pragma once
// Field-by-field comparison of chart templates, each difference reported
// under its field's name.
#include "grlib/graphsettings.h"

void ExpectSameGraph(const VAreaGraphSettings& actual, const VAreaGraphSettings& expected);
void ExpectSameTool(const VAxesToolSettings& actual, const VAxesToolSettings& expected);
void ExpectSameAxes(const VAxesSettings& actual, const VAxesSettings& expected);
void ExpectSameArea(const VAreaSettings& actual, const VAreaSettings& expected);
void ExpectSameSettings(const VGraphSettings& actual, const VGraphSettings& expected);
