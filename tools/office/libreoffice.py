"""LibreOffice, headless, as the project's writer of real spreadsheets:
the fixtures, the blank template and the package's trial all go through
here."""
import subprocess


def convert(work, source, target_format, outdir):
    """Converts `source` into `outdir` (format as soffice's --convert-to
    takes it, such as "xls:MS Excel 97" or "fods"), with a private profile
    under `work` so that a running LibreOffice is not disturbed."""
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + work + "/profile",
                    "--convert-to", target_format, "--outdir", outdir, source], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
