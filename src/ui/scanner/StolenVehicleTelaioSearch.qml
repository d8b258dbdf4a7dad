// Search of a chassis number in the stolen-vehicle archive.
StolenVehicleSearchPage {
    chassis: true
}
