import QtQuick
import QtQuick.Controls

// The box a chart shows when a slice or bar is tapped: a white rounded box with a black border
// that fades in (to `shownOpacity` over 0.3 s) and fades out 3 s after the last tap (over 0.4 s).
// The box itself fades; its texts stay readable.
Item {
    id: overlay

    property real shownOpacity: 0.5
    default property alias content: texts.data
    readonly property bool shown: box.opacity > 0 || fadeIn.running
    // Faded in completely (the pictures wait for it).
    readonly property bool fullyShown: box.opacity >= overlay.shownOpacity - 0.001

    // Shows the box (again) and restarts the 3 seconds.
    function show() {
        fadeOut.stop()
        fadeIn.restart()
        hideTimer.restart()
    }

    visible: box.opacity > 0
    Rectangle {
        id: box
        anchors.fill: parent
        opacity: 0
        radius: 9
        color: "white"
        border.color: "black"
        border.width: 1
    }
    Item {
        id: texts
        anchors.fill: parent
        opacity: Math.min(1, box.opacity / overlay.shownOpacity)
    }
    NumberAnimation { id: fadeIn; target: box; property: "opacity"; to: overlay.shownOpacity; duration: 300 }
    NumberAnimation { id: fadeOut; target: box; property: "opacity"; to: 0; duration: 400 }
    Timer {
        id: hideTimer
        interval: 3000
        onTriggered: fadeOut.restart()
    }
}
