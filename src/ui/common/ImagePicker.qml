import QtQuick
import QtQuick.Dialogs
import Motorina.Common

// A photo from the computer: open() shows a file dialog filtered to images; picked(path) gives
// the chosen file when it is a readable image, otherwise an alert says why.
Item {
    id: picker

    signal picked(string path)

    function open() { dialog.open() }

    visible: false

    ImagePickerModel {
        id: controller
        onPicked: (path) => picker.picked(path)
        onAlert: (title, message) => alert.show(title, message)
    }

    FileDialog {
        id: dialog
        objectName: "imageFileDialog"
        title: controller.dialogTitle
        fileMode: FileDialog.OpenFile
        nameFilters: controller.nameFilters
        currentFolder: controller.startFolder
        acceptLabel: "Scegli"
        rejectLabel: "Annulla"
        onAccepted: controller.choose(dialog.selectedFile)
    }

    AlertDialog { id: alert }
}
