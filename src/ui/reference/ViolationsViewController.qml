import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Reference

// Violations tab: the articles of the traffic code, searchable by free text.
NavigationPage {
    id: page
    navigationTitle: controller.title
    rightButtonIcon: SharedGuiStyle.imageUrl("search.png")
    // The search field lives in the list's header, which answers this by taking the focus.
    signal searchFieldFocusRequested()
    onRightButtonClicked: {
        list.positionViewAtBeginning()
        page.searchFieldFocusRequested()
        controller.beginSearch()
    }

    // Ctrl+F: to the search field, as the search button does.
    Shortcut {
        sequence: "Ctrl+F"
        enabled: page.shownToUser
        onActivated: page.rightButtonClicked()
    }

    ViolationsViewModel {
        id: controller
        onOpenArticle: (properties) => {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl("ViolationDetailViewController.qml"), properties)
        }
        onScrollRequested: (offset, animated) => page.scrollTo(offset, animated)
    }

    function scrollTo(offset, animated) {
        if (list.contentHeight + offset <= list.height)
            return
        const target = list.originY + offset
        if (animated) {
            scrollAnimation.to = target
            scrollAnimation.restart()
        } else {
            list.contentY = target
        }
    }

    Component.onCompleted: controller.load()
    onAppeared: {
        list.currentIndex = -1
        controller.viewWillAppear()
        list.forceActiveFocus()
    }

    NumberAnimation { id: scrollAnimation; target: list; property: "contentY"; duration: 250 }

    // The list's header, footer and rows use this page's ids. qmllint 6.4 only accepts that under
    // "pragma ComponentBehavior: Bound", which Qt 6.4 refuses at run time for a list's header and
    // footer ("Cannot instantiate bound component outside its creation context").
    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "articleList"
        // A readable column on a wide window.
        anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: page.columnWidth
        clip: true
        currentIndex: -1
        model: controller.rowModel
        // Arrow keys move the current row (from the search field too), Enter opens it.
        keyNavigationEnabled: true
        Keys.onReturnPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onEnterPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)

        header: Rectangle {
            width: list.width
            height: controller.searchFieldHeight
            color: "#c9c9ce"
            Connections {
                target: page
                function onSearchFieldFocusRequested() { searchField.forceActiveFocus() }
            }
            TextField {
                id: searchField
                anchors { left: parent.left; right: cancel.left; verticalCenter: parent.verticalCenter; margins: 6 }
                height: 30
                placeholderText: "Cerca"
                inputMethodHints: Qt.ImhNoAutoUppercase
                background: Rectangle { radius: 6; color: "white" }
                onActiveFocusChanged: if (activeFocus) controller.beginSearch()
                onTextEdited: controller.setSearchText(text)
                Keys.onDownPressed: {
                    list.currentIndex = 0
                    list.forceActiveFocus()
                }
            }
            ToolButton {
                id: cancel
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: controller.searching ? implicitWidth : 0
                visible: controller.searching
                text: "Annulla"
                onClicked: {
                    searchField.text = ""
                    searchField.focus = false
                    controller.endSearch()
                }
            }
        }

        delegate: DetailRow {
            required property var modelData
            required property int index
            width: ListView.view.width
            rowIndex: index
            title: modelData.title
            detail: modelData.detail
            accessory: "disclosure"
            focusPolicy: Qt.NoFocus
            highlighted: ListView.isCurrentItem && ListView.view.activeFocus
            onClicked: controller.selectRow(index)
        }

        footer: Item {
            width: list.width
            height: 50
            Item {
                width: 320
                height: 30
                anchors.horizontalCenter: parent.horizontalCenter
                y: 5
                Image {
                    x: 25; y: 5; width: 35; height: 35
                    source: SharedGuiStyle.imageUrl("rep_italiana_1.png")
                    fillMode: Image.PreserveAspectFit
                }
                Label {
                    x: 70; y: 5; width: 250; height: 30
                    text: controller.footerText
                    color: "grey"
                    font.pixelSize: 11
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
    // qmllint enable unqualified
}
