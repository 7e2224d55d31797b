SURVEY.CMD: runs after the survey questionnaire (menu key Q).
START:
OUTL
OUTL Thank you! The sysop will read your answers.
MORE
END
