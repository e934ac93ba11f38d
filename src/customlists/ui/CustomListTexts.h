#pragma once
// The captions and messages that differ between the price page and the stock page.
#include "customlists/CustomListKind.h"

#include <QString>

struct CustomListTexts {
    QString importButton;
    QString importTitle;    // the open-file dialog's title
    QString importQuestion;
    QString importingCaption;
    QString importedMessage; // + count + " 项"
    QString filterBox;
    QString clearEntry;
    QString clearQuestion;
    QString clearedMessage;
    QString exportEntry;
    QString exportPrefix;
};

const CustomListTexts& customListTexts(CustomListKind kind);

inline const QString kReadingListCaption = QStringLiteral("读取数据中...");
inline const QString kImportFailedStart = QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 ");
inline const QString kImportFileFilter = QStringLiteral("csv格式(*.csv *.txt)");
inline const QString kMergeQuestion = QStringLiteral("是否要合并重复行?");
inline const QString kMergedMessage = QStringLiteral("完成合并重复行,请确认");
inline const QString kSelectRowsToEdit = QStringLiteral("请选择要修改的项.");
inline const QString kExportedMessage = QStringLiteral("完成导出列表数据,请确认.");
