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

    // Zoom: Ctrl+plus / Ctrl+minus (and Ctrl+wheel) by steps, Ctrl+0 back to the screen's width.
    function zoomBy(factor) {
        if (viewer.available)
            view.renderScale = Math.max(0.2, Math.min(8, view.renderScale * factor))
    }
    Shortcut { sequences: ["Ctrl++", "Ctrl+="]; onActivated: viewer.zoomBy(1.25) }
    Shortcut { sequence: "Ctrl+-"; onActivated: viewer.zoomBy(0.8) }
    Shortcut { sequence: "Ctrl+0"; onActivated: if (viewer.available) view.renderScale = viewer.fitScale() }
    WheelHandler {
        target: null
        acceptedModifiers: Qt.ControlModifier
        onWheel: event => viewer.zoomBy(event.angleDelta.y > 0 ? 1.25 : 0.8)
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

    // The pages fill the width of the screen, less the view's scroll bar and a small margin.
    function fitScale() {
        const size = document.pagePointSize(0)
        return size.width > 0 ? (view.width - 24) / size.width : 1
    }

    // The view's table of pages (its scrolling area).
    function pageTable() {
        for (let i = 0; i < view.children.length; ++i) {
            const child = view.children[i]
            if (child.contentX !== undefined && child.rowHeightProvider !== undefined)
                return child
        }
        return null
    }

    // The view lays its pages out on its next frame, so the jump waits for that: first the scale,
    // then the requested page at the top, with the table's left edge at the view's left (the
    // pages are centred in it).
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
            const table = viewer.pageTable()
            if (jumps === 0) {
                view.renderScale = viewer.fitScale()
            } else {
                if (page !== view.currentPage)
                    view.goToPage(page)
                else if (table)
                    table.positionViewAtRow(page, Qt.AlignTop)
                if (table)
                    table.contentX = table.originX
            }
            if (++jumps >= 3) {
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
