import QtQuick
import QtQuick.Controls
import QtQuick.Pdf
import Motorina

// The PDF document viewer: shows a document file from a given page and tells its opener when the
// user closes it. A missing document shows a notice instead.
Page {
    id: viewer

    property string filePath: ""   // local file; empty when the document is not available
    property int pageIndex: 0      // zero-based page to show first
    signal done()

    readonly property bool available: filePath !== "" && document.status === PdfDocument.Ready
    readonly property int currentPage: view.currentPage

    header: ToolBar {
        height: 44
        background: Rectangle { color: SharedGuiStyle.navigationBarColor }
        ToolButton {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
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

    PdfDocument {
        id: document
        source: viewer.filePath !== "" ? ("file://" + viewer.filePath) : ""
        onStatusChanged: if (document.status === PdfDocument.Ready) viewer.showRequestedPage()
    }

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

    function showRequestedPage() {
        if (viewer.pageIndex >= 0 && viewer.pageIndex < document.pageCount)
            view.goToPage(viewer.pageIndex)
    }

    onPageIndexChanged: if (available) showRequestedPage()
    Component.onCompleted: if (available) showRequestedPage()
}
