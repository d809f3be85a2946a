// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "prompt_choice.h"

#include "core/navigator.h"

// Records the first answer and then closes through the Navigator; a later answer neither
// overwrites it nor closes again.
void PromptChoice::answerYes()
{
    close(Answer::yes);
}

void PromptChoice::answerNo()
{
    close(Answer::no);
}

void PromptChoice::close(Answer answer)
{
    if (m_answer != Answer::none)
        return;
    m_answer = answer;
    Navigator::instance().close();
}
