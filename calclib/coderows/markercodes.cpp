/*
 * Fills the data set's way marker list from the ride, then feeds that list to the coordinates
 * correction, so the markers must be loaded before the deviations are asked for.
 */
#include "calclib/coderows/markercodes.h"

#include "calclib/coderows/datasetmembers.h"
#include "calclib/dataset/dataset.h"

bool LoadWayMarkers(VDataSet& data, std::int32_t, std::uint16_t) { return data.GetWayMarkers().Load(data); }

bool LoadMarkerDeviations(VDataSet& data, std::int32_t, std::uint16_t) {
    VCoordinatesCorrection& correction = data.GetCoordinatesCorrection();
    correction.Init(data.GetAprinfo(), ~std::uint64_t{0}, ~std::uint64_t{0});
    for (const VWayMarker& marker : data.GetWayMarkers().markers) correction.Bind(marker);
    correction.Finish();
    return false;
}
