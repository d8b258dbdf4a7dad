import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Portal

// Profiles tab: new profile, portal registration, and the stored profiles.
NavigationPage {
    id: page
    navigationTitle: controller.title
    rightButtonText: controller.editButtonText
    rightButtonEnabled: controller.editEnabled
    onRightButtonClicked: controller.toggleEditing()
    background: Rectangle { color: "#efeff4" }

    AlertDialog { id: alert }

    UserListViewModel {
        id: controller
        onAlert: (title, message) => alert.show(title, message)
        onOpenPage: (url, properties) => {
            if (page.StackView.view)
                page.StackView.view.push(url, properties)
        }
    }

    onAppeared: {
        controller.viewWillAppear()
        // An alert already open over the window keeps the keyboard.
        if (Overlay.overlay && Overlay.overlay.children.length === 0)
            list.forceActiveFocus()
    }

    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "profileList"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        model: controller.rowModel
        keyNavigationEnabled: true
        Keys.onReturnPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onEnterPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)

        header: Column {
            width: list.width
            Item { width: parent.width; height: 20 }
            Repeater {
                model: controller.menuModel
                delegate: PortalRow {
                    required property var modelData
                    required property int index
                    objectName: "menuRow" + index
                    width: list.width
                    minimumHeight: 60
                    rowIndex: index
                    rowData: modelData
                    onClicked: controller.selectMenuRow(index)
                }
            }
            Label {
                objectName: "menuFooter"
                width: parent.width
                height: 45
                leftPadding: 10
                rightPadding: 10
                text: controller.menuFooter
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 11
                color: "#4c4c4c"
            }
        }

        delegate: PortalRow {
            id: profileRow
            required property var modelData
            required property int index
            objectName: "profileRow" + index
            width: ListView.view.width
            minimumHeight: 60
            rowIndex: index
            rowData: modelData
            highlighted: ListView.isCurrentItem && ListView.view.activeFocus
            accessory: controller.editing ? "none" : "disclosure"
            onClicked: controller.selectRow(index)
            Button {
                objectName: "deleteButton"
                visible: controller.editing
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                text: "Elimina"
                palette.buttonText: "white"
                background: Rectangle { radius: 4; color: "#d0021b" }
                onClicked: controller.deleteRow(profileRow.index)
            }
        }

        footer: Label {
            objectName: "profilesFooter"
            width: list.width
            height: text === "" ? 0 : 60
            leftPadding: 10
            rightPadding: 10
            text: controller.profilesFooter
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            color: "#4c4c4c"
        }
    }
    // qmllint enable unqualified
}
