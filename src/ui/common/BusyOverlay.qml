import QtQuick
import QtQuick.Controls

// Covers its parent while work runs: a spinner, an optional text and, when `progress` is 0..1,
// a progress bar. It takes the clicks meant for what is under it. Fill the page with it.
Rectangle {
    id: overlay

    property bool running: false
    property string text: ""
    // Below 0: no bar.
    property real progress: -1

    visible: running
    color: "#66000000"
    z: 100

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        objectName: "busyBox"
        anchors.centerIn: parent
        width: Math.min(parent.width - 60, 300)
        height: content.implicitHeight + 32
        radius: 10
        color: "#e6202020"

        Column {
            id: content
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
            spacing: 12
            BusyIndicator {
                objectName: "busyIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                running: overlay.running
                palette.dark: "white"
            }
            Label {
                objectName: "busyText"
                width: parent.width
                visible: text !== ""
                text: overlay.text
                color: "white"
                font.pixelSize: 15
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            ProgressBar {
                objectName: "busyProgress"
                width: parent.width
                visible: overlay.progress >= 0
                from: 0
                to: 1
                value: Math.max(0, Math.min(1, overlay.progress))
                palette.dark: "white"
                palette.midlight: "#5a5a5a"
            }
        }
    }
}
