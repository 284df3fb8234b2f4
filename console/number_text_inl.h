// Template definitions of readReal and writeReal (included by number_text.h).
#pragma once
