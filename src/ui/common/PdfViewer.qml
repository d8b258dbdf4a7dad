import QtQuick
import QtQuick.Controls

// Presents the PDF viewer modally over the whole window with a cross-fade. open(path, pageIndex)
// shows a document; closed() tells the opener that the user closed it.
Popup {
    id: popup

    property string filePath: ""
    property int pageIndex: 0
    signal closedByUser()

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 390
    height: parent ? parent.height : 780
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose

    enter: Transition { NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 300 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 300 } }

    function show(path, page) {
        filePath = path
        pageIndex = page
        open()
    }

    // The loaded page uses this popup's id. qmllint 6.4 only accepts that under
    // "pragma ComponentBehavior: Bound", which Qt 6.4 does not apply reliably to components that
    // other objects create (a list's header and footer are refused at run time).
    // qmllint disable unqualified
    contentItem: Loader {
        active: popup.visible
        sourceComponent: PdfViewerPage {
            filePath: popup.filePath
            pageIndex: popup.pageIndex
            onDone: {
                popup.close()
                popup.closedByUser()
            }
        }
    }
    // qmllint enable unqualified
}
