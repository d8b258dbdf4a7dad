// Search of a plate in the stolen-vehicle archive.
StolenVehicleSearchPage {
    chassis: false
}
