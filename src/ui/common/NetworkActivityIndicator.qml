import QtQuick
import QtQuick.Controls
import Motorina.Common

// The small white spinner of the navigation bar, turning while screens' requests run.
BusyIndicator {
    id: indicator
    objectName: "networkActivityIndicator"
    implicitWidth: 24
    implicitHeight: 24
    padding: 0
    running: NetworkActivity.running
    visible: running
    palette.dark: "white"
}
