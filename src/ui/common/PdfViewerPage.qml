import QtQuick
import QtQuick.Controls
import QtQuick.Pdf
import Motorina.Common
import Motorina.Style

// The PDF document viewer: shows a document file from a given page and tells its opener when the
// user closes it. A missing document shows a notice instead.
Page {
    id: viewer

    property string filePath: ""   // local file; empty when the document is not available
    property int pageIndex: 0      // zero-based page to show first
    signal done()

    readonly property bool available: filePath !== "" && document.status === PdfDocument.Ready
    readonly property int currentPage: view.currentPage
    // True once the requested page has been scrolled into view.
    property bool positioned: false
    readonly property real renderScale: view.renderScale
    readonly property int pageCount: document.pageCount

    header: ToolBar {
        height: 44
        background: Rectangle { color: SharedGuiStyle.navigationBarColor }
        ToolButton {
            id: closeButton
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            background: Rectangle { radius: 4; color: closeButton.pressed ? "#40ffffff" : "transparent" }
            contentItem: Label { text: "Chiudi"; color: "white"; font.pixelSize: 15 }
            onClicked: viewer.done()
        }
        Label {
            anchors.centerIn: parent
            width: parent.width - 160
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideMiddle
            text: document.title !== "" ? document.title : "Documento"
            color: "white"
            font.bold: true
            font.pixelSize: 17
        }
        Label {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            visible: viewer.available
            text: (view.currentPage + 1) + "/" + document.pageCount
            color: "white"
            font.pixelSize: 13
        }
    }

    // Escape closes the viewer, as "Chiudi" does.
    Shortcut {
        sequence: "Escape"
        onActivated: viewer.done()
    }

    PdfDocument {
        id: document
        onStatusChanged: if (document.status === PdfDocument.Ready) viewer.showRequestedPage()
    }
    // The source is set through PdfSource (see there: Qt 6.4 warns on every change otherwise). An
    // empty path only shows the notice (`available` is false): the document object keeps the last
    // file until the page goes, since an empty source would make it open a file without a name.
    function loadDocument() {
        if (viewer.filePath !== "")
            PdfSource.assign(document, viewer.fileUrl(viewer.filePath))
    }
    onFilePathChanged: loadDocument()

    PdfMultiPageView {
        id: view
        anchors.fill: parent
        visible: viewer.available
        document: document
    }

    Label {
        anchors.centerIn: parent
        width: parent.width - 40
        visible: !viewer.available
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Documento non disponibile"
        color: "#6d6d72"
        font.pixelSize: 15
    }

    // A local path as a file URL, each path segment encoded ("#", "%", spaces).
    function fileUrl(path) {
        return "file://" + path.split("/").map(encodeURIComponent).join("/")
    }

    // The pages fill the width of the screen.
    function fitScale() {
        const size = document.pagePointSize(0)
        return size.width > 0 ? (view.width - 20) / size.width : 1
    }

    // The view lays its pages out on its next frame, so the jump waits for that. The first jump also
    // sets the scale, which lays the pages out anew; the second one lands on the page's top.
    Timer {
        id: jumpTimer
        property int jumps: 0
        interval: 50
        repeat: true
        onTriggered: {
            if (!viewer.available) {
                stop()
                return
            }
            const page = viewer.pageIndex >= 0 && viewer.pageIndex < document.pageCount ? viewer.pageIndex : 0
            view.goToLocation(page, Qt.point(0, 0), viewer.fitScale())
            if (++jumps >= 2) {
                stop()
                viewer.positioned = true
            }
        }
    }

    function showRequestedPage() {
        viewer.positioned = false
        jumpTimer.jumps = 0
        jumpTimer.restart()
    }

    onPageIndexChanged: if (available) showRequestedPage()
    Component.onCompleted: {
        if (viewer.filePath !== "")
            loadDocument()
        if (available)
            showRequestedPage()
    }
}
