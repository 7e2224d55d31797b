MAILSCAN.CMD: new-mail summary for menu key S. Add a CM line per base.
START:
OUTL
CM 0
MORE
END
