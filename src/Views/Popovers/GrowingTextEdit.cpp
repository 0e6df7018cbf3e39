#include "Views/Popovers/GrowingTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

GrowingTextEdit::GrowingTextEdit(int minimumLines, int maximumLines, QWidget *parent)
    : QPlainTextEdit(parent), m_minimumLines(minimumLines), m_maximumLines(maximumLines)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fit);
    m_wrapWidth = viewport()->width();
    fit();
}

int GrowingTextEdit::shownLines() const
{
    int lines = 0;
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document()->documentLayout());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (layout)
            layout->blockBoundingRect(block); // lays the block out at the present width
        lines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
    }
    return std::max(1, lines);
}

int GrowingTextEdit::heightFor(int lines) const
{
    // Lines as the document lays them, its margins above and below, the frame, and the pixel the
    // editor keeps free under the last line before it scrolls.
    const double lineHeight = std::max<double>(fontMetrics().height(), QFontMetricsF(font()).height());
    const double margins = 2 * document()->documentMargin() + 2 * frameWidth() + 1;
    return int(std::ceil(lines * lineHeight + margins));
}

void GrowingTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // The editor lays its text out again when the width changed, at its viewport's width.
    if (event->oldSize().width() != event->size().width())
        m_wrapWidth = viewport()->width();
    fit();
}

void GrowingTextEdit::rewrapIfResized()
{
    if (m_rewrapping || viewport()->width() == m_wrapWidth)
        return;
    m_rewrapping = true;
    QResizeEvent resized(viewport()->size(), QSize());
    resizeEvent(&resized);
    m_rewrapping = false;
}

void GrowingTextEdit::fit()
{
    const int lines = std::clamp(shownLines(), m_minimumLines, m_maximumLines);
    const int height = heightFor(lines);
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
    // A new height can show or hide the scroll bar; while the editor is being shown its viewport
    // is not told of the new width, and the lines would run on under the scroll bar.
    rewrapIfResized();
}
