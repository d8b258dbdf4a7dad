import QtQuick
import QtQuick.Controls

// Stands for the live scanner between its opener and the plate check.
Page {
    property bool isExternalCall: false
    property QtObject caller: null
    Label { anchors.centerIn: parent; text: "Scanner" }
}
