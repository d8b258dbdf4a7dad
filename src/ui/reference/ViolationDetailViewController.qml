import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Reference

// One article: a grouped list with one section per paragraph; the balance button opens the
// traffic code at the article's page.
NavigationPage {
    id: detailPage

    // Set by the screen that opens the article (title is the page's own, "Art. 142").
    property string articleTitle: ""
    property int articleId: 0
    property int page: 0
    property string highlight: ""

    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true
    rightButtonIcon: SharedGuiStyle.imageUrl("balance.png")
    onRightButtonClicked: controller.openTrafficCode()
    background: Rectangle { color: "#efeff4" }

    ViolationDetailViewModel {
        id: controller
        title: detailPage.title
        articleTitle: detailPage.articleTitle
        articleId: detailPage.articleId
        page: detailPage.page
        highlight: detailPage.highlight
        onOpenDocument: (path, pageIndex) => viewer.show(path, pageIndex)
    }

    Component.onCompleted: controller.load()
    onAppeared: controller.viewWillAppear()

    PdfViewer { id: viewer }

    // The list's header, footer and rows use this page's ids. qmllint 6.4 only accepts that under
    // "pragma ComponentBehavior: Bound", which Qt 6.4 refuses at run time for a list's header and
    // footer ("Cannot instantiate bound component outside its creation context").
    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "paragraphList"
        anchors.fill: parent
        clip: true
        model: controller.sections
        spacing: 0

        header: Item {
            width: list.width
            height: titleLabel.height + 16
            // The title wraps on narrow windows instead of being cut.
            Label {  // white shadow, 1 point below
                x: titleLabel.x; y: titleLabel.y + 1; width: titleLabel.width
                text: controller.articleTitle
                color: "white"
                font.bold: true; font.pixelSize: 17
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            Label {
                id: titleLabel
                objectName: "articleTitle"
                x: (parent.width - width) / 2; y: 10
                width: Math.min(parent.width - 20, 600)
                text: controller.articleTitle
                color: controller.headerColor
                font.bold: true; font.pixelSize: 17
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }

        delegate: Item {
            id: paragraph
            required property var modelData
            width: list.width
            height: section.height + 20 + (footerLabel.visible ? footerLabel.height + 6 : 0)
            Rectangle {
                id: section
                x: (parent.width - 300) / 2
                y: 10
                width: 300
                height: cellItem.height
                radius: 8
                color: "white"
                border.color: "#c8c7cc"
                ViolationArticleDetailCell { id: cellItem; row: paragraph.modelData }
            }
            Label {
                id: footerLabel
                visible: paragraph.modelData.footer !== ""
                anchors { top: section.bottom; topMargin: 6; horizontalCenter: parent.horizontalCenter }
                width: 300
                text: paragraph.modelData.footer
                color: "#4c566c"
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }
    }
    // qmllint enable unqualified
}
