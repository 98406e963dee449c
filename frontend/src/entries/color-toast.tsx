import { EmptyPage } from './EmptyPage';
import { mountPage } from './mount';

mountPage(<EmptyPage name="color-toast" />, { showWindow: false });
